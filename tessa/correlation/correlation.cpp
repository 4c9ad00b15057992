/*
 * Keeps the ground placement of an image and moves it to and from companion files. For reading,
 * the iterator's constructor attaches a companion file to each correlation it can find one for,
 * readAll passes on the image size and lets each read, and addValidTo or firstValid picks out the
 * results. For writing, companionForWriting turns a property into a companion correlation, and
 * writeCompanionFiles points a copy at the output image, tells it size and bits used, and writes
 * it. The valid flag steers both paths: a correlation without it is passed over.
 */
#include "tessa/correlation/correlation.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "tessa/session/exceptions.h"
#include "tessa/session/host_objects.h"
#include "zelplatform/files.h"
#include "zelplatform/plain_files.h"

namespace Tessa {

FormatCodecCorrelation::FormatCodecCorrelation(const StringBuffer& name)
    : FormatCodecPropertyInterface(kPropertyCorrelation, kValueStructured, name, StringBuffer()) {}

FormatCodecPropertyInterface* FormatCodecCorrelation::clone() const {
  return new FormatCodecCorrelation(*this);
}

void FormatCodecCorrelation::getOrigin(double& x, double& y, double& z) const {
  x = x_;
  y = y_;
  z = z_;
}
void FormatCodecCorrelation::setOrigin(double x, double y, double z) {
  x_ = x;
  y_ = y;
  z_ = z;
}
void FormatCodecCorrelation::getUnitFactors(double& fx, double& fy) const {
  fx = fx_;
  fy = fy_;
}
void FormatCodecCorrelation::setUnitFactors(double fx, double fy) {
  fx_ = fx;
  fy_ = fy;
}
double FormatCodecCorrelation::rotation() const { return rotation_; }
void FormatCodecCorrelation::setRotation(double radians) {
  const double full = 2 * M_PI;
  // fmod keeps the sign of its input, so -pi/2 stays negative here and the next step shifts it to
  // 3 pi/2.
  double r = std::fmod(radians, full);
  if (r < 0) r += full;
  // A tiny negative angle such as -1e-20 rounds to exactly 2 pi when shifted, which is outside the
  // half-open range, so it becomes 0.
  rotation_ = r >= full ? 0.0 : r;
}
void FormatCodecCorrelation::getPixelSizes(double& ux, double& uy) const {
  ux = ux_;
  uy = uy_;
}
void FormatCodecCorrelation::setPixelSizes(double ux, double uy) {
  ux_ = ux;
  uy_ = uy;
}
int32_t FormatCodecCorrelation::kind() const { return kind_; }
void FormatCodecCorrelation::setKind(int32_t kind) { kind_ = kind; }
int32_t FormatCodecCorrelation::reserved() const { return 0; }
StringBuffer FormatCodecCorrelation::describe() const { return StringBuffer::fromText(""); }
bool FormatCodecCorrelation::isValid() const { return valid_; }

void FormatCodecCorrelation::setColour(const uint8_t rgba[4]) { std::memcpy(colour_, rgba, 4); }

// Reads the other side through its virtual getters, so a subclass that overrides them supplies its
// own values. Validity travels with the placement, while kind_ keeps the target's value.
void FormatCodecCorrelation::copyPlacement(const FormatCodecCorrelation& o) {
  o.getOrigin(x_, y_, z_);
  o.getUnitFactors(fx_, fy_);
  rotation_ = o.rotation();
  o.getPixelSizes(ux_, uy_);
  std::memcpy(colour_, o.colour(), 4);
  valid_ = o.isValid();
}

FormatCodecExternalCorrelation::FormatCodecExternalCorrelation(const FileSpecifier& image,
                                                               const char* extension, const char* name)
    : FormatCodecCorrelation(StringBuffer::fromText(name)), extension_(extension), image_(image) {}

const FileSpecifier& FormatCodecExternalCorrelation::companionFile() const { return companion_; }
void FormatCodecExternalCorrelation::setCompanionFile(const FileSpecifier& f) { companion_ = f; }
const FileSpecifier& FormatCodecExternalCorrelation::imageFile() const { return image_; }
void FormatCodecExternalCorrelation::setImageFile(const FileSpecifier& f) { image_ = f; }
void FormatCodecExternalCorrelation::setImageSize(int32_t height, int32_t width) {
  height_ = height;
  width_ = width;
}
void FormatCodecExternalCorrelation::setBitsUsed(int32_t bits) { bitsUsed_ = bits; }
void FormatCodecExternalCorrelation::setDensity(double horizontal, double vertical, int32_t unit) {
  horizontalDensity_ = horizontal;
  verticalDensity_ = vertical;
  densityUnit_ = unit;
}
void FormatCodecExternalCorrelation::getDensity(double& horizontal, double& vertical, int32_t& unit) const {
  horizontal = horizontalDensity_;
  vertical = verticalDensity_;
  unit = densityUnit_;
}

// The name comes from the virtual writeName, so each kind of correlation picks its own companion
// file. Placement, size and bits used stay as they are.
void FormatCodecExternalCorrelation::retarget(const FileSpecifier& image) {
  image_ = image;
  companion_ = FileSpecifier::forPath(writeName(image.path()));
}

namespace {

// Splits a path into everything before the extension's dot and the
// extension (without the dot); no extension when the last component has
// no dot.
void splitExtension(const std::string& path, std::string& stem, std::string& ext) {
  // A dot counts only inside the last path component and not as its first character: "/a.b/img"
  // and "/a/.tif" have no extension, while "/a/img.tif" splits into "/a/img" and "tif".
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1)) {
    stem = path;
    ext.clear();
    return;
  }
  stem = path.substr(0, dot);
  ext = path.substr(dot + 1);
}

// Only lower-case letters disqualify, so "TIF" and "J2" pass and "Tif" does not. An empty
// extension counts as not upper, which gives lower-case companion names.
bool isUpper(const std::string& ext) {
  for (char c : ext)
    if (std::islower(static_cast<unsigned char>(c))) return false;
  return !ext.empty();
}

std::string withCase(const std::string& text, bool upper) {
  std::string out = text;
  for (char& c : out)
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// For "WLD", "a.tif" gives "a.tfw", "a.tiw" and "a.wld"; "a.TIF" gives the same endings in
// capitals; "a.jpeg" gives "a.jpegw" and "a.wld"; a bare "a" gives "a.w" and "a.wld". Other kinds
// give one name, the kind itself as extension.
std::vector<std::string> companionCandidates(const std::string& imagePath, const std::string& kind) {
  std::string stem, ext;
  splitExtension(imagePath, stem, ext);
  const bool upper = isUpper(ext);
  std::vector<std::string> out;
  if (kind == "WLD") {
    const std::string w = upper ? "W" : "w";
    if (ext.size() == 3) {
      out.push_back(stem + "." + ext.substr(0, 1) + ext.substr(2, 1) + w);
      out.push_back(stem + "." + ext.substr(0, 2) + w);
    } else if (!ext.empty()) {
      out.push_back(stem + "." + ext + w);
    } else {
      out.push_back(stem + ".w");
    }
    out.push_back(stem + "." + withCase("wld", upper));
  } else {
    out.push_back(stem + "." + withCase(kind, upper));
  }
  return out;
}

CorrelationPropertySetIterator::CorrelationPropertySetIterator(Mode mode, const ImageFormatCodec* codec,
                                                               const FileSpecifier& image,
                                                               CompanionFileLocator* locator) {
  // This order must match `kinds` below, and it becomes the order of the set, so firstValid
  // prefers world over resource over tab. The tab slot is null for writing and is skipped in the
  // loop.
  FormatCodecExternalCorrelation* made[3] = {new FormatCodecWorldCorrelation(image),
                                             new FormatCodecResourceCorrelation(image),
                                             mode == kReading ? new FormatCodecTabCorrelation(image)
                                                              : nullptr};
  const char* kinds[3] = {"WLD", "RES", "TAB"};
  for (int i = 0; i < 3; ++i) {
    FormatCodecExternalCorrelation* c = made[i];
    if (!c) continue;
    if (mode == kWriting) {
      // Retargeting needs the derived object's writeName, so it happens here, after construction.
      // Without a usable local path the correlation is still adopted, just not retargeted.
      if (image.isUsableLocalPath()) c->retarget(image);
    } else if (locator) {
      // A locator's answer is final: when it finds nothing, the names beside the image are not
      // tried.
      FileSpecifier found;
      if (locator->locate(codec, image, kinds[i], found)) c->setCompanionFile(found);
    } else if (image.isUsableLocalPath()) {
      for (const std::string& candidate : companionCandidates(image.path(), kinds[i]))
        if (zelplatform::isReadableFile(candidate)) {
          c->setCompanionFile(FileSpecifier::forPath(candidate));
          // The first readable candidate wins, so "a.tfw" hides an "a.wld" next to it.
          break;
        }
    }
    adopt(c);
  }
}

bool CorrelationPropertySetIterator::readAll(int32_t height, int32_t width) {
  bool any = false;
  for (int32_t i = 0; i < count(); ++i) {
    auto* c = dynamic_cast<FormatCodecExternalCorrelation*>(at(i));
    if (!c) continue;
    c->setImageSize(height, width);
    // read() stands left of the || so that it runs for every correlation; the other way round, the
    // first success would keep the later files from being read.
    any = c->read() || any;
  }
  return any;
}

bool CorrelationPropertySetIterator::readAll(int32_t height, int32_t width, double horizontalDensity,
                                             double verticalDensity, int32_t densityUnit) {
  // Every density is set before the other overload starts reading, so each read() can already see
  // it.
  for (int32_t i = 0; i < count(); ++i)
    if (auto* c = dynamic_cast<FormatCodecExternalCorrelation*>(at(i)))
      c->setDensity(horizontalDensity, verticalDensity, densityUnit);
  return readAll(height, width);
}

void CorrelationPropertySetIterator::addValidTo(FormatCodecPropertySetIterator& set) const {
  for (int32_t i = 0; i < count(); ++i) {
    auto* c = dynamic_cast<FormatCodecCorrelation*>(at(i));
    if (c && c->isValid()) set.add(*c);
  }
}

FormatCodecCorrelation* CorrelationPropertySetIterator::firstValid() const {
  for (int32_t i = 0; i < count(); ++i) {
    auto* c = dynamic_cast<FormatCodecCorrelation*>(at(i));
    if (c && c->isValid()) return c;
  }
  return nullptr;
}

// An external correlation is cloned and so keeps its own kind; any other correlation becomes a
// world correlation with no image named, which writeCompanionFiles supplies later through
// retarget. The caller owns the result.
FormatCodecExternalCorrelation* companionForWriting(const FormatCodecPropertyInterface& property) {
  auto* c = dynamic_cast<const FormatCodecCorrelation*>(&property);
  if (!c || !c->isValid()) return nullptr;
  std::unique_ptr<FormatCodecExternalCorrelation> out;
  if (auto* e = dynamic_cast<const FormatCodecExternalCorrelation*>(c))
    out.reset(static_cast<FormatCodecExternalCorrelation*>(e->clone()));
  else
    out.reset(new FormatCodecWorldCorrelation(FileSpecifier()));
  // This also carries the valid flag over; a fresh world correlation without it would be skipped
  // by writeCompanionFiles.
  out->copyPlacement(*c);
  return out.release();
}

void CompanionFilesWritten::add(const std::string& path) {
  // A path written twice is recorded once, so it is removed only once.
  for (const std::string& p : paths_)
    if (p == path) return;
  paths_.push_back(path);
}

void CompanionFilesWritten::removeAll() {
  for (const std::string& p : paths_) zelplatform::removeFile(p);
  paths_.clear();
}

void writeCompanionFiles(const FormatCodecPropertySetIterator& set, const FileSpecifier& image,
                         int32_t height, int32_t width, int32_t bitsUsed, CompanionFilesWritten* written) {
  CompanionFilesWritten local;
  // With a caller's record, files from earlier calls are in it too, and a failure here removes
  // them along with those of this call.
  CompanionFilesWritten& record = written ? *written : local;
  try {
    for (int32_t i = 0; i < set.count(); ++i) {
      auto* c = dynamic_cast<const FormatCodecExternalCorrelation*>(set.at(i));
      if (!c || !c->isValid()) continue;
      // Tested only once there is something to write, so a set without valid external correlations
      // succeeds even for an image that has no local path.
      if (!image.isUsableLocalPath()) throw new FileIOException(5, "File Create Error");
      // A copy, so that the set keeps naming the files its correlations
      // came from.
      std::unique_ptr<FormatCodecExternalCorrelation> placed(
          static_cast<FormatCodecExternalCorrelation*>(c->clone()));
      // write() relies on what is told here, so the target file, size and bits used must all be
      // set before it.
      placed->retarget(image);
      placed->setImageSize(height, width);
      placed->setBitsUsed(bitsUsed);
      placed->write();
      // Recorded only after write() has returned, so removeAll covers the files that were
      // completed.
      record.add(placed->companionFile().path());
    }
  } catch (TESSAException*) {
    // A placement written only in part is no placement.
    record.removeAll();
    throw;
  }
}

}  // namespace Tessa
