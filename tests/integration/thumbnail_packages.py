"""Builds ZEL packages with Python's zipfile behind the 12-byte header, for
the integration tests."""

import io
import zipfile

HEADER = b"(ZEL V06.11)"


def manifest(sections):
    """sections: list of (name, [thumbnail hrefs])."""
    body = "".join(
        f'<Section type="com.kestrane.zel.eFolio" name="{name}"><Toc>'
        + "".join(f'<Resource role="thumbnail" mime="image/png" href="{h}"/>' for h in hrefs)
        + "</Toc></Section>"
        for name, hrefs in sections
    )
    return f'<zel:Manifest xmlns:zel="ZEL-Manifest:6.0"><Sections>{body}</Sections></zel:Manifest>'


def write_package(path, sections, files):
    """files: dict of entry name to bytes."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.xml", manifest(sections))
        for name, content in files.items():
            z.writestr(name, content)
    with open(path, "wb") as f:
        f.write(HEADER + data.getvalue())


def image_bytes(image, fmt):
    out = io.BytesIO()
    image.save(out, fmt)
    return out.getvalue()


def fitted(box_w, box_h, w, h):
    """Width, height and left and top margins of a w by h picture fitted into the box."""
    a, b = w / h, box_w / box_h
    fw, fh = (box_w, int(box_w / a)) if a > b else (int(box_h * a), box_h)
    fw, fh = max(1, min(fw, box_w)), max(1, min(fh, box_h))
    dx, dy = (box_w - fw) // 2, (box_h - fh) // 2
    return dx + fw, dy + fh, dx, dy
