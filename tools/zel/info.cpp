// zel info [--json] [--descriptors] PACKAGE

#include "cli.h"
#include "subcommands.h"

#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELDefinedObject.h"
#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELObjectDefinition.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/ZELUnits.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELException.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zeltool;
using namespace ZELToolkit;
using ZELCore::ZELString;

constexpr const char* kName = "info";

const char kHelp[] =
    "usage: zel info [--json] [--descriptors] PACKAGE\n"
    "\n"
    "Shows what PACKAGE holds: its format version, identifier, document\n"
    "interfaces, package properties, and every section (global ones marked)\n"
    "with its type, name, title and resources (role, MIME type, href and the\n"
    "entry's size in the archive).\n"
    "\n"
    "options:\n"
    "  --descriptors  also read each section's descriptor: paper, units,\n"
    "                 bookmarks, properties, object definitions\n"
    "  --json         one JSON document with stable keys, for scripts\n"
    "  -h, --help     show this help\n";

// What is shown, built once and then written as text or as JSON.
struct Node {
    // The kind says which of the members below holds the value; the others keep their defaults. A
    // fresh node is null.
    enum Kind { kNull, kBool, kNumber, kText, kList, kRecord } kind = kNull;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Node> items;
    // A vector of pairs rather than a map, so that keys are written in the order they were added.
    // Nothing checks for duplicates, so each key must be added once.
    std::vector<std::pair<std::string, Node>> fields;

    static Node null() { return Node(); }
    // The overloads need exact argument types. A bare character pointer would convert to bool
    // before it converts to a string class and show as true, which is why callers wrap literals in
    // std::string. A plain int would be ambiguous between bool, double and int64_t, hence the
    // casts to int64_t at the calls.
    static Node of(bool b) {
        Node n;
        n.kind = kBool;
        n.flag = b;
        return n;
    }
    static Node of(double d) {
        Node n;
        // JSON has no spelling for infinity or NaN, so such values stay null.
        if (std::isfinite(d)) {
            n.kind = kNumber;
            n.number = d;
        }
        return n;
    }
    // Integers share the double storage, which is exact up to 2^53 in magnitude.
    static Node of(int64_t i) { return of(double(i)); }
    static Node of(const ZELString& s) { return of(s.toUTF8()); }
    static Node of(std::string s) {
        Node n;
        n.kind = kText;
        n.text = std::move(s);
        return n;
    }
    static Node list() {
        Node n;
        n.kind = kList;
        return n;
    }
    static Node record() {
        Node n;
        n.kind = kRecord;
        return n;
    }
    // The reference points into the vector and lasts only until the next add on the same node.
    // Callers finish filling the child before they add its next sibling.
    Node& add(const std::string& key, Node value) {
        fields.emplace_back(key, std::move(value));
        return fields.back().second;
    }
    // As with add, the reference is good only until the next push on the same list.
    Node& push(Node value) {
        items.push_back(std::move(value));
        return items.back();
    }
};

std::string numberText(double d) {
    char buffer[40];
    // Whole numbers below 1e15 are written without exponent or decimal point, so 3.0 becomes "3".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", d);
    else {
        // The shortest text that reads back as the same number: 6.11, not
        // 6.1100000000000003.
        for (int digits = 15; digits <= 17; ++digits) {
            // Seventeen significant digits are enough for any double to read back unchanged, so
            // the last round settles the text even where the shorter ones fail. One third fails at
            // 15 digits and is accepted at 16.
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, d);
            if (std::strtod(buffer, nullptr) == d)
                break;
        }
    }
    return buffer;
}

// Appends the text as a quoted JSON string. Quotes, backslashes and control characters are
// escaped; the bytes of multi-byte UTF-8 characters pass through as they are.
void writeJsonText(const std::string& s, std::string& out) {
    out += '"';
    // The loop variable is unsigned because plain char may be signed, and bytes from 0x80 up would
    // then be negative and fall into the control character branch.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

// Writes a node without leading spaces or a final newline, since its caller has already placed the
// indentation or the key in front of it. Only inner lines and the closing bracket are padded, by
// two spaces a level.
void writeJson(const Node& n, std::string& out, int indent) {
    const std::string pad(size_t(indent) * 2, ' ');
    switch (n.kind) {
    case Node::kNull: out += "null"; break;
    case Node::kBool: out += n.flag ? "true" : "false"; break;
    case Node::kNumber: out += numberText(n.number); break;
    case Node::kText: writeJsonText(n.text, out); break;
    case Node::kList:
        if (n.items.empty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (size_t i = 0; i < n.items.size(); ++i) {
            out += pad + "  ";
            writeJson(n.items[i], out, indent + 1);
            // JSON allows no comma after the last element, so the last one gets the newline alone.
            out += i + 1 < n.items.size() ? ",\n" : "\n";
        }
        out += pad + "]";
        break;
    case Node::kRecord:
        if (n.fields.empty()) {
            out += "{}";
            break;
        }
        out += "{\n";
        for (size_t i = 0; i < n.fields.size(); ++i) {
            out += pad + "  ";
            writeJsonText(n.fields[i].first, out);
            out += ": ";
            writeJson(n.fields[i].second, out, indent + 1);
            out += i + 1 < n.fields.size() ? ",\n" : "\n";
        }
        out += pad + "}";
        break;
    }
}

// Null counts as a scalar, so a missing value still gets its own "key  -" line in the text output.
bool isScalar(const Node& n) {
    return n.kind != Node::kList && n.kind != Node::kRecord;
}

// A non-empty list of scalars, shown on one line.
bool isScalarList(const Node& n) {
    // An empty list is turned down here because writeText shows it as "none" instead.
    if (n.kind != Node::kList || n.items.empty())
        return false;
    for (const Node& item : n.items)
        if (!isScalar(item))
            return false;
    return true;
}

// Gives the one-line form of a node. A list is joined with single spaces, so four numbers read "0
// 0 8.5 11"; writeText passes lists only after isScalarList has accepted them.
std::string scalarText(const Node& n) {
    switch (n.kind) {
    case Node::kList: {
        std::string line;
        for (const Node& item : n.items)
            line += (line.empty() ? "" : " ") + scalarText(item);
        return line;
    }
    case Node::kNull: return "-";
    case Node::kBool: return n.flag ? "yes" : "no";
    case Node::kNumber: return numberText(n.number);
    case Node::kText: {
        // Control characters from the package are not sent to a terminal.
        std::string s;
        for (unsigned char c : n.text)
            s += c < 0x20 || c == 0x7F ? '?' : char(c);
        // Empty text is shown as a pair of quotes, so that it can be told from null, which shows
        // as a dash, and does not vanish inside a joined list.
        return s.empty() ? "\"\"" : s;
    }
    default: return "";
    }
}

// Records as aligned "key  value" lines, lists as "-" items, nested by
// indentation.
void writeText(const Node& n, std::string& out, int indent) {
    const std::string pad(size_t(indent) * 2, ' ');
    if (n.kind == Node::kRecord) {
        // Only keys that share a line with their value count towards the column, so a long key
        // heading a nested block does not push the values to the right.
        size_t width = 0;
        for (const auto& field : n.fields)
            if (isScalar(field.second) || isScalarList(field.second))
                width = std::max(width, field.first.size());
        for (const auto& field : n.fields) {
            if (isScalar(field.second) || isScalarList(field.second)) {
                // With "name" and "title" as the keys the width is 5, so "name" is followed by 5 -
                // 4 + 2 = 3 spaces and "title" by 2, and both values start in the same column.
                out += pad + field.first + std::string(width - field.first.size() + 2, ' ') +
                       scalarText(field.second) + "\n";
            } else if (field.second.kind == Node::kList && field.second.items.empty()) {
                out += pad + field.first + ": none\n";
            } else {
                // Takes non-empty records and lists with nested items. An empty record also lands
                // here and shows as its heading alone.
                out += pad + field.first + ":\n";
                writeText(field.second, out, indent + 1);
            }
        }
    } else if (n.kind == Node::kList) {
        for (const Node& item : n.items) {
            if (isScalar(item)) {
                out += pad + "- " + scalarText(item) + "\n";
            } else {
                std::string inner;
                // The item is written one level deeper than the list, so its first line starts
                // with two spaces more than pad, and those two are overwritten. At indent 1 the
                // line starts with four spaces, and the third and fourth become the dash and a
                // space. The other lines keep their depth and line up under the first. An empty
                // record gives no text at all, which the size check allows for.
                writeText(item, inner, indent + 1);
                // The first line of the item carries the dash.
                if (inner.size() >= pad.size() + 2)
                    inner.replace(pad.size(), 2, "- ");
                out += inner;
            }
        }
    } else {
        // Reached only when the starting node is itself a scalar, since the branches above handle
        // scalars inside records and lists themselves.
        out += pad + scalarText(n) + "\n";
    }
}

// Copies count values from a bare pointer, so the array behind it must hold at least that many.
// The callers here pass 4 for boxes and 16 for transforms.
Node numbers(const double* values, size_t count) {
    Node list = Node::list();
    for (size_t i = 0; i < count; ++i)
        list.push(Node::of(values[i]));
    return list;
}

Node colorNode(uint32_t color) {
    char buffer[16];
    // The mask drops the top byte, so 0xFF336699 is shown as #336699. Zero padding keeps six
    // digits for dark colours, such as #00000A.
    std::snprintf(buffer, sizeof buffer, "#%06X", color & 0xFFFFFF);
    return Node::of(std::string(buffer));
}

// Lists the properties of anything that is a property container; the manifest, sections, resources
// and defined objects all pass through here. The iterator is owned by this function, and a null
// one gives an empty list.
Node propertiesNode(ZELPropertyContainer& container) {
    Node list = Node::list();
    std::unique_ptr<ZELPropertyContainer::PropertyIterator> it(container.getPropertyIterator());
    for (; it && it->valid(); it->next()) {
        ZELProperty* p = it->value();
        Node& item = list.push(Node::record());
        item.add("category", Node::of(p->category()));
        item.add("name", Node::of(p->name()));
        item.add("value", Node::of(p->value()));
        item.add("type", Node::of(p->type()));
        item.add("units", Node::of(p->units()));
    }
    return list;
}

// The entry's uncompressed size, or null when the archive lacks it.
Node archiveSize(ZELResource& resource) {
    // An entry that cannot be opened gives null instead of an exception, so one missing file does
    // not stop the report on the rest of the package.
    try {
        std::unique_ptr<ZELCore::ZELInputStream> stream(resource.getInputStream(false));
        if (stream)
            return Node::of(int64_t(stream->available()));
    } catch (const ZELCore::ZELException&) {
    }
    return Node::null();
}

// The words returned here go into the output as values that scripts may compare, so changing one
// changes the format. Any other orientation reads as "none".
const char* orientationName(ZELGraphicResource::Orientation o) {
    switch (o) {
    case ZELGraphicResource::kInSync: return "alwaysInSync";
    case ZELGraphicResource::kDifferent: return "alwaysDifferent";
    case ZELGraphicResource::kDecoupled: return "decoupled";
    default: return "none";
    }
}

// Any value without a case, including ones not foreseen here, reads as "noEmbedding".
const char* privilegeName(ZELFontResource::Privilege p) {
    switch (p) {
    case ZELFontResource::kPreviewPrint: return "previewPrint";
    case ZELFontResource::kEditable: return "editable";
    case ZELFontResource::kInstallable: return "installable";
    default: return "noEmbedding";
    }
}

// Any value without a case reads as "glyphIdx".
const char* characterCodeName(ZELFontResource::CharacterCode c) {
    switch (c) {
    case ZELFontResource::kUnicode: return "unicode";
    case ZELFontResource::kSymbol: return "symbol";
    default: return "glyphIdx";
    }
}

// Describes one resource: first the fields common to all, then those of its actual class, found by
// dynamic casts. "size" is measured by opening the entry, while "statedSize" is the figure the
// resource object carries, so a reader can compare the two.
Node resourceNode(ZELResource& r) {
    Node item = Node::record();
    item.add("role", Node::of(r.role()));
    item.add("mime", Node::of(r.mimeType()));
    item.add("href", Node::of(r.href()));
    item.add("size", archiveSize(r));
    item.add("statedSize", Node::of(int64_t(r.size())));
    item.add("title", Node::of(r.title()));
    item.add("objectId", Node::of(r.objectId()));
    item.add("parentObjectId", Node::of(r.parentObjectId()));
    const char* kind = "resource";
    if (auto* font = dynamic_cast<ZELFontResource*>(&r)) {
        kind = "font";
        item.add("request", Node::of(int64_t(font->request())));
        item.add("privilege", Node::of(std::string(privilegeName(font->privilege()))));
        item.add("characterCode",
                 Node::of(std::string(characterCodeName(font->characterCode()))));
        item.add("logfontName", Node::of(font->logfontName()));
        item.add("canonicalName", Node::of(font->canonicalName()));
    } else if (auto* graphic = dynamic_cast<ZELGraphicResource*>(&r)) {
        kind = "graphic";
        item.add("show", Node::of(graphic->show()));
        item.add("zOrder", Node::of(int64_t(graphic->zOrder())));
        item.add("clip", numbers(graphic->clip(), 4));
        item.add("extents", numbers(graphic->extents(), 4));
        item.add("transform", numbers(graphic->transform(), 16));
        item.add("effectiveResolution", Node::of(int64_t(graphic->effectiveResolution())));
        item.add("author", Node::of(graphic->author()));
        item.add("description", Node::of(graphic->description()));
        item.add("creationTime", Node::of(graphic->creationTime()));
        item.add("modificationTime", Node::of(graphic->modificationTime()));
        item.add("orientation", Node::of(std::string(orientationName(graphic->orientation()))));
        // Tested inside the graphic branch, so an image record carries all the graphic fields and
        // then its own.
        if (auto* image = dynamic_cast<ZELImageResource*>(&r)) {
            kind = "image";
            item.add("scanned", Node::of(image->scanned()));
            item.add("invertColors", Node::of(image->invertColors()));
            item.add("colorDepth", Node::of(int64_t(image->colorDepth())));
            item.add("scannedResolution", Node::of(int64_t(image->scannedResolution())));
            item.add("originalExtents", numbers(image->originalExtents(), 4));
        }
    }
    // The kind is known only after the casts, yet it should be the first key of the record, so it
    // is inserted at the front.
    item.fields.insert(item.fields.begin(), {"kind", Node::of(std::string(kind))});
    item.add("properties", propertiesNode(r));
    return item;
}

// Builds a bookmark and its descendants. The top ones are called with depth 1, and a bookmark at
// kMaxDepth gets an empty child list. This bounds the recursion here and also in the writers,
// which descend through the finished tree.
Node bookmarkNode(const ZELBookmark& b, size_t depth) {
    Node item = Node::record();
    item.add("name", Node::of(b.name()));
    item.add("href", Node::of(b.href()));
    Node children = Node::list();
    if (depth < ZELBookmark::kMaxDepth)
        for (const ZELBookmark* child : b.children())
            children.push(bookmarkNode(*child, depth + 1));
    item.add("children", std::move(children));
    return item;
}

// Turns an object definition into three flat lists: property sets, objects and instances. They
// refer to one another by id, as in the package, instead of being nested.
Node objectDefinitionNode(ZELObjectDefinition& definition) {
    Node node = Node::record();
    node.add("version", Node::of(definition.version()));
    Node sets = Node::list();
    for (auto& entry : definition.propertySets()) {
        Node& set = sets.push(Node::record());
        set.add("id", Node::of(entry.first));
        Node refs = Node::list();
        // A reference is held as a pointer to another set, while the output needs its id, so the
        // whole collection is searched for the entry with the same address. A pointer that matches
        // no entry is left out.
        for (auto* ref : entry.second->references)
            for (auto& candidate : definition.propertySets())
                if (candidate.second == ref)
                    refs.push(Node::of(candidate.first));
        set.add("refs", std::move(refs));
        Node props = Node::list();
        // A set may have no property collection at all; it then shows an empty list, so the key is
        // always there.
        if (entry.second->properties)
            for (ZELProperty* p : *entry.second->properties) {
                Node& item = props.push(Node::record());
                item.add("name", Node::of(p->name()));
                item.add("value", Node::of(p->value()));
            }
        set.add("properties", std::move(props));
    }
    node.add("propertySets", std::move(sets));
    // Shared by objects and instances, which have these fields in common. It fills a record
    // already placed in its list, so the caller must not push to that list before it returns.
    auto objectFields = [](Node& item, ZELDefinedObject& o) {
        item.add("id", Node::of(o.id()));
        Node refs = Node::list();
        for (const ZELString& ref : o.propertyReferences())
            refs.push(Node::of(ref));
        item.add("propertyRefs", std::move(refs));
        item.add("properties", propertiesNode(o));
    };
    Node objects = Node::list();
    for (auto& entry : definition.definedObjects())
        objectFields(objects.push(Node::record()), *entry.second);
    node.add("objects", std::move(objects));
    Node instances = Node::list();
    for (auto& entry : definition.instances()) {
        Node& item = instances.push(Node::record());
        // The common fields go in first, then the ones only an instance has.
        objectFields(item, *entry.second);
        item.add("sequence", Node::of(int64_t(entry.second->sequence())));
        item.add("object", Node::of(entry.second->object()));
        item.add("nodes", Node::of(entry.second->nodes()));
        Node children = Node::list();
        // Children are listed by id only. Each instance already has its own record in this list,
        // so the tree can be rebuilt from the ids without recursion here.
        for (const ZELString& id : entry.second->childIds())
            children.push(Node::of(id));
        item.add("children", std::move(children));
    }
    node.add("instances", std::move(instances));
    return node;
}

std::string errorText(const ZELCore::ZELException& e) {
    return ZELString(e.message()).toUTF8();
}

// Reads the descriptor into the section and describes what it added.
Node descriptorNode(ZELSection& section, bool& failed) {
    // Declared outside the try block so that the fields gathered before a failure are kept and
    // returned with the error beside them.
    Node node = Node::record();
    try {
        bool read = false;
        // The cast serves only as a test: sections of a kind that cannot read a descriptor skip
        // the step and report "read" as false.
        if (dynamic_cast<ZELSectionDescriptorReader*>(&section)) {
            // A section may simply have no descriptor; that is no failure.
            try {
                // Must come before the fields below are taken, since it fills the section they are
                // read from. Only the does-not-exist exception is caught at this level; any other
                // one reaches the outer handler and counts as a failure.
                section.readDescriptor(nullptr);
                read = true;
            } catch (const ZELCore::ZELDoesNotExistException&) {
            }
        }
        node.add("read", Node::of(read));
        node.add("title", Node::of(section.title()));
        node.add("objectId", Node::of(section.objectId()));
        node.add("version", Node::of(section.version()));
        node.add("plotOrder", Node::of(section.plotOrder()));
        if (auto* page = dynamic_cast<ZELEFolioSection*>(&section)) {
            node.add("color", colorNode(page->color()));
            // A page without paper gets an explicit null further down, so the key is present for
            // every page section.
            if (const ZELPaper* paper = page->paper()) {
                Node& p = node.add("paper", Node::record());
                const char* units = paper->units() == ZELPaper::kInches       ? "inches"
                                    : paper->units() == ZELPaper::kMillimeters ? "millimeters"
                                                                               : "unset";
                p.add("units", Node::of(std::string(units)));
                p.add("width", Node::of(paper->width()));
                p.add("height", Node::of(paper->height()));
                p.add("color", colorNode(paper->color()));
                p.add("clip", numbers(paper->clip(), 4));
                p.add("show", Node::of(paper->show()));
            } else {
                node.add("paper", Node::null());
            }
        }
        if (auto* space = dynamic_cast<ZELEVolumeSection*>(&section))
            node.add("units", space->units() ? Node::of(space->units()->type()) : Node::null());
        if (auto* global = dynamic_cast<ZELGlobalSection*>(&section)) {
            Node bookmarks = Node::list();
            // The root bookmark is only a holder: its children are shown as the top level, and the
            // root itself does not appear.
            if (global->rootBookmark())
                for (const ZELBookmark* child : global->rootBookmark()->children())
                    bookmarks.push(bookmarkNode(*child, 1));
            node.add("bookmarks", std::move(bookmarks));
        }
        node.add("properties", propertiesNode(section));
        // The caller owns the returned definition, and the pointer frees it once its contents have
        // been copied into nodes.
        std::unique_ptr<ZELObjectDefinition> definition(section.getObjectDefinition());
        node.add("objectDefinition", objectDefinitionNode(*definition));
    } catch (const ZELCore::ZELException& e) {
        // The flag is only ever set, never cleared, so one bad descriptor among many is still
        // known at the end, while the remaining sections go on being read.
        failed = true;
        node.add("error", Node::of(errorText(e)));
    }
    return node;
}

// Describes one section. Its title and source are taken before the descriptor is read, and the
// descriptor record has a title of its own taken afterwards, so the two can differ.
Node sectionNode(ZELSection& section, bool global, bool descriptors, bool& failed) {
    Node item = Node::record();
    item.add("global", Node::of(global));
    item.add("type", Node::of(section.type()));
    item.add("name", Node::of(section.name()));
    item.add("title", Node::of(section.title()));
    // The reference stays good while source is filled because nothing is added to item until that
    // is done.
    Node& source = item.add("source", Node::record());
    source.add("href", Node::of(section.source().href()));
    source.add("provider", Node::of(section.source().provider()));
    source.add("objectId", Node::of(section.source().objectId()));
    // The descriptor may replace and add resources, so it is read first.
    Node descriptor = descriptors ? descriptorNode(section, failed) : Node::null();
    Node resources = Node::list();
    std::unique_ptr<ZELResourceContainer::ResourceKVIterator> it(section.getResources());
    for (; it && it->valid(); it->next())
        resources.push(resourceNode(*it->value()));
    item.add("resources", std::move(resources));
    // The descriptor was built before the resources but is placed after them. Without the option
    // the key is left out altogether, so null never stands for "not asked for".
    if (descriptors)
        item.add("descriptor", std::move(descriptor));
    return item;
}

// Copies everything to be shown out of the manifest, so the finished tree no longer depends on the
// package reader.
Node packageNode(const std::string& path, ZELManifest& manifest, bool descriptors, bool& failed) {
    Node root = Node::record();
    root.add("package", Node::of(path));
    root.add("version", Node::of(manifest.version()));
    root.add("objectId", Node::of(manifest.objectId()));
    Node interfaces = Node::list();
    for (auto& entry : manifest.interfaces()) {
        Node& item = interfaces.push(Node::record());
        item.add("objectId", Node::of(entry.second->objectId()));
        item.add("name", Node::of(entry.second->name()));
        item.add("href", Node::of(entry.second->href()));
    }
    root.add("interfaces", std::move(interfaces));
    root.add("properties", propertiesNode(manifest));
    Node sections = Node::list();
    // Global sections come first and are told apart by the flag alone, since both kinds go into
    // the same list. The failed flag is passed through all of them and gathers their failures.
    for (ZELSection* s : manifest.globalSections())
        sections.push(sectionNode(*s, true, descriptors, failed));
    for (ZELSection* s : manifest.sections())
        sections.push(sectionNode(*s, false, descriptors, failed));
    root.add("sections", std::move(sections));
    return root;
}

}  // namespace

int RunInfo(int argc, char** argv) {
    bool json = false;
    bool descriptors = false;
    std::vector<std::string> operands;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument count as operands, and so does everything after "--",
        // which makes a package whose name starts with a dash reachable. A second "--" is an
        // operand too.
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-")
            operands.push_back(arg);
        else if (arg == "--")
            optionsDone = true;
        else if (arg == "-h" || arg == "--help") {
            // Help answers at once, before the operands are counted, so it works without a
            // PACKAGE.
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "--json")
            json = true;
        else if (arg == "--descriptors")
            descriptors = true;
        else
            return ReportUsageError(kName, "unknown option '" + arg + "'");
    }
    if (operands.size() != 1)
        return ReportUsageError(kName, "expected one PACKAGE");
    const std::string& path = operands[0];

    bool failed = false;
    // The whole report is collected here before any of it is printed. If the package fails to open
    // or read halfway, standard output stays empty and only the error is shown.
    std::string out;
    try {
        // The manifest is obtained from the reader, so the reader stays in scope until the nodes
        // have been built and written.
        ZELPackageReader reader(ZELCore::ZELFile(path.c_str()), ZELString());
        ZELManifest* manifest = reader.getManifest();
        Node root = packageNode(path, *manifest, descriptors, failed);
        if (json) {
            writeJson(root, out, 0);
            out += "\n";
        } else {
            writeText(root, out, 0);
        }
    } catch (const ZELCore::ZELException& e) {
        ReportFileError(path, errorText(e));
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        // Running out of memory is not a toolkit exception, so it has its own handler; it ends in
        // the same way, with a message and the failure code.
        ReportFileError(path, "out of memory");
        return kExitFailure;
    }
    // A failed write shows in main's final check of standard output.
    (void)std::fwrite(out.data(), 1, out.size(), stdout);
    // Descriptor failures do not hold back the report, which is already written with an "error"
    // field in each affected section. The message and exit code let a script notice without
    // searching the output.
    if (failed)
        ReportFileError(path, "some descriptors could not be read (see \"error\" above)");
    return failed ? kExitFailure : kExitSuccess;
}
