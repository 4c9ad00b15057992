/*
 * Holds a registry as a tree of keys and values and converts it to and from the registry editor's
 * export text. A Parser yields logical lines, from which parseRegistryText builds nodes, and the
 * format functions write them back in the same form. TreeRegistry and TreeKey put the Registry
 * interface over a RegistryTreePlace, whose read and modify run a callback on the tree. Keys
 * remember a path rather than a node, so each operation looks its node up again.
 */
#include "registry_tree.h"

#include "utf16_to_utf8.h"
#include "utf8_to_utf16.h"

#include <cstdio>
#include <cstring>

namespace zelplatform {

namespace {

// The order must follow the RegistryRoot values, which serve as indexes here and in kShort.
const char* const kRootNames[RegistryTree::kRoots] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG",
};

const char kHeader[] = "Windows Registry Editor Version 5.00";

// Only ASCII letters are folded: "Zel" and "zel" are the same name, while accented capitals differ
// from their small forms.
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool isControl(char16_t c) { return c < 0x20 || c == 0x7F; }

// A text the quoted form can carry unchanged: no control characters (the
// form is one line) and no lone surrogates (UTF-8 has none).
bool quotable(const std::u16string& text) {
    for (char16_t c : text)
        if (isControl(c))
            return false;
    return !hasLoneSurrogate(text);
}

// Escaping works on the UTF-8 bytes, because the bytes of a longer sequence are all 0x80 or above
// and cannot be mistaken for a quote or backslash. The text a\b becomes "a\\b".
std::string quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : utf16ToUtf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string hexString(const std::u16string& text) {
    // hex(1): the UTF-16LE bytes with the terminator, as the editor writes
    // a string it cannot quote.
    std::string out = "hex(1):";
    char buffer[8];
    bool first = true;
    auto add = [&](unsigned byte) {
        std::snprintf(buffer, sizeof buffer, first ? "%02x" : ",%02x", byte & 0xFF);
        out += buffer;
        first = false;
    };
    // Each unit goes low byte first, so a single tab gives hex(1):09,00,00,00, the last two bytes
    // being the terminator.
    for (char16_t c : text) {
        add(c & 0xFF);
        add(c >> 8);
    }
    add(0);
    add(0);
    return out;
}

void formatValue(const RegistryValue& v, std::string& out) {
    // The value with the empty name is the key's default value, written as @ without quotes.
    out += v.name.empty() ? "@" : quoted(v.name);
    out += '=';
    if (v.type == RegistryValue::Type::kDword) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", unsigned(v.number));
        out += buffer;
    } else {
        out += quotable(v.text) ? quoted(v.text) : hexString(v.text);
    }
    out += '\n';
}

void formatNode(const std::string& path, const RegistryNode& node, bool isRoot, std::string& out) {
    // A root gets a section only when it has values of its own. Other keys get one even when
    // empty, or they would be lost on reading the text back.
    if (!isRoot || !node.values.empty()) {
        out += '[' + path + "]\n";
        for (const RegistryValue& v : node.values)
            formatValue(v, out);
        out += '\n';
    }
    // A parent's section comes before those of its children, and each child's path extends the
    // parent's.
    for (const auto& child : node.children)
        formatNode(path + '\\' + utf16ToUtf8(child->name), *child, false, out);
}

// ---- parsing ----

struct Parser {
    // This is a reference, so the text must outlive the parser.
    const std::string& text;
    // The offset of the first byte not yet read.
    std::size_t pos = 0;
    // Counts physical lines, so an error in a continued value names the last line that was joined.
    int line = 0;
    // May be null, in which case failures carry no text.
    std::string* error;

    // Answers false so that callers can report and return in one statement.
    bool fail(const std::string& what) {
        if (error)
            *error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // The next logical line; lines ending in a backslash go on (the
    // editor's continuation of long hex lists).
    bool nextLine(std::string* out) {
        out->clear();
        if (pos >= text.size())
            return false;
        for (;;) {
            ++line;
            std::size_t end = text.find('\n', pos);
            // The last line may lack its line feed.
            if (end == std::string::npos)
                end = text.size();
            std::string piece = text.substr(pos, end - pos);
            pos = end < text.size() ? end + 1 : end;
            if (!piece.empty() && piece.back() == '\r')
                piece.pop_back();
            // Indentation is dropped only from pieces that continue a line; a first piece keeps
            // its leading blanks.
            if (!out->empty()) {
                std::size_t s = 0;
                while (s < piece.size() && (piece[s] == ' ' || piece[s] == '\t'))
                    ++s;
                piece.erase(0, s);
            }
            // Only a hex list can end in a backslash: quoted texts end in '"'.
            const bool goesOn = !piece.empty() && piece.back() == '\\' &&
                                (*out + piece).find("=hex") != std::string::npos;
            // With no text left to join, the backslash stays on the line, and parseValue then
            // refuses the hex list instead of taking a cut one as complete.
            if (goesOn && pos < text.size()) {
                piece.pop_back();
                *out += piece;
                continue;
            }
            *out += piece;
            return true;
        }
    }
};

// Expects *i at the opening quote and on success leaves it just past the closing one, so the
// caller can check what follows. Only a backslash and a quote may be escaped.
bool parseQuoted(const std::string& s, std::size_t* i, std::u16string* out, Parser& p) {
    if (*i >= s.size() || s[*i] != '"')
        return p.fail("expected '\"'");
    std::string raw;
    for (++*i; *i < s.size(); ++*i) {
        char c = s[*i];
        if (c == '\\') {
            // A backslash as the very last character leaves the loop and is reported as an
            // unterminated text.
            if (++*i >= s.size())
                break;
            c = s[*i];
            if (c != '\\' && c != '"')
                return p.fail("unknown escape in a quoted text");
            raw += c;
        } else if (c == '"') {
            ++*i;
            // The bytes are converted only once the text is complete, since a character may span
            // several of them.
            if (!utf8ToUtf16(raw, *out))
                return p.fail("text is not UTF-8");
            return true;
        } else {
            raw += c;
        }
    }
    return p.fail("unterminated quoted text");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one line of the form name=value, where the name is @ or a quoted text. The line must not
// be empty, as s[0] is read at once; parseRegistryText skips empty lines before calling. On
// failure v may be partly filled.
bool parseValue(const std::string& s, RegistryValue* v, Parser& p) {
    std::size_t i = 0;
    if (s[0] == '@') {
        i = 1;
        v->name.clear();
    } else if (!parseQuoted(s, &i, &v->name, p)) {
        return false;
    }
    if (i >= s.size() || s[i] != '=')
        return p.fail("expected '=' after the value name");
    ++i;
    const std::string rest = s.substr(i);
    if (!rest.empty() && rest[0] == '"') {
        std::size_t j = 0;
        v->type = RegistryValue::Type::kString;
        if (!parseQuoted(rest, &j, &v->text, p))
            return false;
        // Nothing may follow the closing quote, not even a blank.
        if (j != rest.size())
            return p.fail("text after a quoted value");
        return true;
    }
    if (rest.compare(0, 6, "dword:") == 0) {
        // Six characters of prefix and eight digits make 14; shorter numbers are refused rather
        // than padded.
        if (rest.size() != 14)
            return p.fail("a dword needs eight hex digits");
        std::uint32_t n = 0;
        for (std::size_t k = 6; k < 14; ++k) {
            const int d = hexDigit(rest[k]);
            if (d < 0)
                return p.fail("a dword needs eight hex digits");
            // Each digit shifts the earlier ones up by four bits: 0000001f gives 1 * 16 + 15 = 31.
            n = (n << 4) | std::uint32_t(d);
        }
        v->type = RegistryValue::Type::kDword;
        v->number = n;
        return true;
    }
    if (rest.compare(0, 7, "hex(1):") == 0) {
        std::vector<unsigned> bytes;
        std::size_t k = 7;
        while (k < rest.size()) {
            if (k + 2 > rest.size())
                return p.fail("bad hex list");
            const int hi = hexDigit(rest[k]);
            const int lo = hexDigit(rest[k + 1]);
            if (hi < 0 || lo < 0)
                return p.fail("bad hex list");
            bytes.push_back(unsigned(hi * 16 + lo));
            k += 2;
            // Bytes must be separated by a comma. One comma after the last byte passes, because
            // the loop then ends at the end of the text.
            if (k < rest.size()) {
                if (rest[k] != ',')
                    return p.fail("bad hex list");
                ++k;
            }
        }
        // Each UTF-16 unit takes two bytes, so an odd count would leave half a unit.
        if (bytes.size() % 2 != 0)
            return p.fail("a string's hex list has an odd length");
        std::u16string textValue;
        // The low byte comes first, as hexString writes it: 41,00 becomes the letter A.
        for (std::size_t b = 0; b + 1 < bytes.size(); b += 2)
            textValue.push_back(char16_t(bytes[b] | (bytes[b + 1] << 8)));
        // Removes one terminator, the one hexString adds. A list without a terminator is accepted
        // as it is, and zeros before the last unit stay in the text.
        if (!textValue.empty() && textValue.back() == 0)
            textValue.pop_back();
        v->type = RegistryValue::Type::kString;
        v->text = textValue;
        return true;
    }
    // Any other type stops the whole parse, so that no value is dropped silently.
    return p.fail("unsupported value type");
}

}  // namespace

const char* registryStatusText(RegistryStatus status) {
    switch (status) {
    case RegistryStatus::kOk:
        return "done";
    case RegistryStatus::kNotFound:
        return "no such key or value";
    case RegistryStatus::kAccessDenied:
        return "the key was not opened for this";
    case RegistryStatus::kWrongType:
        return "the value has another type";
    case RegistryStatus::kInvalidName:
        return "invalid key or value name";
    case RegistryStatus::kDamaged:
        return "the registry store is damaged";
    case RegistryStatus::kFailed:
        return "the registry store cannot be read or written";
    }
    // Reached only by a number outside the enumeration.
    return "unknown";
}

const char* registryRootName(RegistryRoot root) { return kRootNames[int(root)]; }

// Accepts the full or the short name, in capitals only, and leaves *root alone when neither
// matches.
bool parseRegistryRoot(const std::string& name, RegistryRoot* root) {
    static const char* const kShort[RegistryTree::kRoots] = {"HKCR", "HKCU", "HKLM", "HKU", "HKCC"};
    for (int i = 0; i < RegistryTree::kRoots; ++i) {
        if (name == kRootNames[i] || name == kShort[i]) {
            *root = RegistryRoot(i);
            return true;
        }
    }
    return false;
}

// Folding never changes a text's length, so differing sizes settle the answer at once.
bool registryNamesEqual(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// The node stays owned by this one; the pointer is good only until that child is erased.
RegistryNode* RegistryNode::child(const std::u16string& childName) const {
    for (const auto& c : children)
        if (registryNamesEqual(c->name, childName))
            return c.get();
    return nullptr;
}

// An existing child keeps the spelling it was created with. Nodes are held by pointer, so adding a
// sibling does not move them and references to them stay good.
RegistryNode& RegistryNode::childOrNew(const std::u16string& childName) {
    if (RegistryNode* c = child(childName))
        return *c;
    children.push_back(std::make_unique<RegistryNode>());
    children.back()->name = childName;
    return *children.back();
}

// The pointer leads into the vector of values, so adding or erasing a value can invalidate it.
RegistryValue* RegistryNode::value(const std::u16string& valueName) {
    for (RegistryValue& v : values)
        if (registryNamesEqual(v.name, valueName))
            return &v;
    return nullptr;
}

// Casting const away is sound here because the other overload only searches.
const RegistryValue* RegistryNode::value(const std::u16string& valueName) const {
    return const_cast<RegistryNode*>(this)->value(valueName);
}

// Splits at backslashes: A\B gives A and B. An empty path gives no parts and means the root
// itself, while a leading, trailing or doubled backslash would make an empty name and is refused.
// On failure parts may hold the names read so far.
bool splitRegistryPath(const std::u16string& path, std::vector<std::u16string>* parts) {
    parts->clear();
    if (path.empty())
        return true;
    std::u16string part;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (part.empty())
                return false;
            parts->push_back(part);
            part.clear();
        } else {
            if (isControl(c))
                return false;
            part += c;
        }
    }
    if (part.empty() || hasLoneSurrogate(part))
        return false;
    parts->push_back(part);
    for (const std::u16string& p : *parts)
        if (hasLoneSurrogate(p))
            return false;
    return true;
}

// Adds the text's keys and values to the tree, merging with what is there. An empty text is valid
// and changes nothing. After an error the tree keeps all that was read before the bad line, so a
// caller that needs all or nothing should parse into a fresh tree.
bool parseRegistryText(const std::string& text, RegistryTree* tree, std::string* error) {
    Parser p{text, 0, 0, error};
    std::string s;
    bool headerSeen = false;
    RegistryNode* current = nullptr;
    // A UTF-8 byte-order mark may lead the file.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        p.pos = 3;
    while (p.nextLine(&s)) {
        if (s.empty() || s[0] == ';')
            continue;
        // Only blank lines and comments may come before the header.
        if (!headerSeen) {
            if (s != kHeader && s != "REGEDIT4")
                return p.fail("not a registry export (no header line)");
            headerSeen = true;
            continue;
        }
        if (s[0] == '[') {
            // The size test refuses "[]", which names no root.
            if (s.back() != ']' || s.size() < 3)
                return p.fail("a key line must end with ']'");
            if (s[1] == '-')
                return p.fail("key removals do not belong in a store");
            const std::string full = s.substr(1, s.size() - 2);
            // Without a backslash this is npos, and the substr calls below then take the whole
            // text as the root's name.
            const std::size_t slash = full.find('\\');
            RegistryRoot root;
            if (!parseRegistryRoot(full.substr(0, slash), &root))
                return p.fail("unknown root '" + full.substr(0, slash) + "'");
            std::u16string rest;
            if (slash != std::string::npos && !utf8ToUtf16(full.substr(slash + 1), rest))
                return p.fail("key name is not UTF-8");
            std::vector<std::u16string> parts;
            // An empty rest after a backslash is refused here, since splitRegistryPath would
            // accept it as the root.
            if (slash != std::string::npos && (rest.empty() || !splitRegistryPath(rest, &parts)))
                return p.fail("invalid key name");
            current = &tree->root(root);
            // Missing keys on the way are created, so a section need not come after its parent's.
            for (const std::u16string& part : parts)
                current = &current->childOrNew(part);
            continue;
        }
        if (!current)
            return p.fail("a value before any key");
        RegistryValue v;
        if (!parseValue(s, &v, p))
            return false;
        // When a name occurs twice in a key, the later line wins, spelling included, and the value
        // keeps its place in the order.
        if (RegistryValue* existing = current->value(v.name))
            *existing = v;
        else
            current->values.push_back(v);
    }
    // A text with nothing but blank lines, comments or a byte-order mark never meets the header
    // test in the loop.
    if (!headerSeen && !text.empty())
        return p.fail("not a registry export (no header line)");
    return true;
}

std::string formatRegistryText(const RegistryTree& tree) {
    std::string out = std::string(kHeader) + "\n\n";
    for (int i = 0; i < RegistryTree::kRoots; ++i)
        formatNode(kRootNames[i], tree.roots[i], true, out);
    return out;
}

// Exports one key with everything below it. The section names use the path as the caller spelled
// it, even if the tree has other capitals. An empty path means a root, which follows the rule for
// roots in formatNode.
std::string formatRegistryKeyText(RegistryRoot root, const std::u16string& path, const RegistryNode& node) {
    std::string out = std::string(kHeader) + "\n\n";
    std::string name = registryRootName(root);
    if (!path.empty())
        name += '\\' + utf16ToUtf8(path);
    formatNode(name, node, path.empty(), out);
    return out;
}

// ---- a Registry over a tree place ----

namespace {

// Answers null as soon as one name is missing and never creates a key. With no parts it answers
// the root.
RegistryNode* find(RegistryTree& tree, RegistryRoot root, const std::vector<std::u16string>& parts) {
    RegistryNode* node = &tree.root(root);
    for (const std::u16string& part : parts) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// The empty name passes, as it stands for the default value.
bool validValueName(const std::u16string& name) {
    for (char16_t c : name)
        if (isControl(c))
            return false;
    return !hasLoneSurrogate(name);
}

// An open key: a path and the rights asked for, without a pointer into the tree. When the key is
// deleted meanwhile, its operations answer kNotFound; when it is created again, they work on the
// new one.
class TreeKey : public RegistryKey {
public:
    TreeKey(std::shared_ptr<RegistryTreePlace> place, RegistryRoot root, std::vector<std::u16string> parts,
            std::uint32_t rights)
        : place_(std::move(place)), root_(root), parts_(std::move(parts)), rights_(rights) {}

    // A null value pointer only tests that the value exists and is a string.
    RegistryStatus getString(const std::u16string& name, std::u16string* value) const override {
        return readValue(name, [&](const RegistryValue& v) {
            if (v.type != RegistryValue::Type::kString)
                return RegistryStatus::kWrongType;
            if (value)
                *value = v.text;
            return RegistryStatus::kOk;
        });
    }
    RegistryStatus getDword(const std::u16string& name, std::uint32_t* value) const override {
        return readValue(name, [&](const RegistryValue& v) {
            if (v.type != RegistryValue::Type::kDword)
                return RegistryStatus::kWrongType;
            if (value)
                *value = v.number;
            return RegistryStatus::kOk;
        });
    }
    RegistryStatus setString(const std::u16string& name, const std::u16string& value) override {
        // The type is left at RegistryValue's default, so that default has to be kString for
        // getString to read the value back.
        RegistryValue v;
        v.name = name;
        v.text = value;
        return writeValue(v);
    }
    RegistryStatus setDword(const std::u16string& name, std::uint32_t value) override {
        RegistryValue v;
        v.name = name;
        v.type = RegistryValue::Type::kDword;
        v.number = value;
        return writeValue(v);
    }
    RegistryStatus deleteValue(const std::u16string& name) override {
        if (!(rights_ & kRegistryWrite))
            return RegistryStatus::kAccessDenied;
        return place_->modify([&](RegistryTree& tree) {
            RegistryNode* node = find(tree, root_, parts_);
            if (!node)
                return RegistryStatus::kNotFound;
            for (auto it = node->values.begin(); it != node->values.end(); ++it) {
                if (registryNamesEqual(it->name, name)) {
                    // Erasing invalidates the iterator, so the loop must not go on after it.
                    node->values.erase(it);
                    return RegistryStatus::kOk;
                }
            }
            return RegistryStatus::kNotFound;
        });
    }
    // Lists direct children only, in stored order and with their stored spelling; names must not
    // be null.
    RegistryStatus subkeyNames(std::vector<std::u16string>* names) const override {
        return readNode([&](const RegistryNode& node) {
            names->clear();
            for (const auto& c : node.children)
                names->push_back(c->name);
            return RegistryStatus::kOk;
        });
    }
    RegistryStatus values(std::vector<RegistryValue>* out) const override {
        return readNode([&](const RegistryNode& node) {
            *out = node.values;
            return RegistryStatus::kOk;
        });
    }

private:
    // The common road of all reads: checks the right, finds the node inside the place's read
    // callback and passes it to use. The node must not be kept after the callback.
    template <class F>
    RegistryStatus readNode(F&& use) const {
        if (!(rights_ & kRegistryRead))
            return RegistryStatus::kAccessDenied;
        return place_->read([&](const RegistryTree& tree) {
            // find takes a tree it could change, hence the cast; nothing is changed through it.
            const RegistryNode* node = find(const_cast<RegistryTree&>(tree), root_, parts_);
            return node ? use(*node) : RegistryStatus::kNotFound;
        });
    }
    template <class F>
    RegistryStatus readValue(const std::u16string& name, F&& use) const {
        return readNode([&](const RegistryNode& node) {
            const RegistryValue* v = node.value(name);
            return v ? use(*v) : RegistryStatus::kNotFound;
        });
    }
    // The common road of setString and setDword. Rights and name are checked before the place is
    // asked to modify anything, and a key that no longer exists is not created again.
    RegistryStatus writeValue(const RegistryValue& v) {
        if (!(rights_ & kRegistryWrite))
            return RegistryStatus::kAccessDenied;
        if (!validValueName(v.name))
            return RegistryStatus::kInvalidName;
        return place_->modify([&](RegistryTree& tree) {
            RegistryNode* node = find(tree, root_, parts_);
            if (!node)
                return RegistryStatus::kNotFound;
            if (RegistryValue* existing = node->value(v.name)) {
                // Overwriting copies the whole value, so the first spelling is saved and put back.
                // Setting "PATH" over "Path" changes the data but not the name.
                const std::u16string keptName = existing->name;
                *existing = v;
                existing->name = keptName;
            } else {
                node->values.push_back(v);
            }
            return RegistryStatus::kOk;
        });
    }

    // Shared with the registry, so a key stays usable after the TreeRegistry that opened it is
    // gone.
    std::shared_ptr<RegistryTreePlace> place_;
    RegistryRoot root_;
    std::vector<std::u16string> parts_;
    // A set of kRegistryRead and kRegistryWrite bits, tested at each operation.
    std::uint32_t rights_;
};

class TreeRegistry : public Registry {
public:
    explicit TreeRegistry(std::unique_ptr<RegistryTreePlace> place) : place_(std::move(place)) {}

    // The rights are only stored here; a missing one shows at the first operation that needs it. A
    // null key pointer makes this a plain test of existence, and *key is set only on success.
    RegistryStatus openKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                           std::unique_ptr<RegistryKey>* key) override {
        std::vector<std::u16string> parts;
        if (!splitRegistryPath(path, &parts))
            return RegistryStatus::kInvalidName;
        const RegistryStatus status = place_->read([&](const RegistryTree& tree) {
            return find(const_cast<RegistryTree&>(tree), root, parts) ? RegistryStatus::kOk
                                                                      : RegistryStatus::kNotFound;
        });
        if (status == RegistryStatus::kOk && key)
            *key = std::make_unique<TreeKey>(place_, root, parts, rights);
        return status;
    }

    RegistryStatus createKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                             std::unique_ptr<RegistryKey>* key) override {
        std::vector<std::u16string> parts;
        if (!splitRegistryPath(path, &parts))
            return RegistryStatus::kInvalidName;
        // Creates every missing key along the path. Keys that exist are left unchanged, so
        // creating an existing key simply opens it.
        const RegistryStatus status = place_->modify([&](RegistryTree& tree) {
            RegistryNode* node = &tree.root(root);
            for (const std::u16string& part : parts)
                node = &node->childOrNew(part);
            return RegistryStatus::kOk;
        });
        if (status == RegistryStatus::kOk && key)
            *key = std::make_unique<TreeKey>(place_, root, parts, rights);
        return status;
    }

    RegistryStatus deleteTree(RegistryRoot root, const std::u16string& path) override {
        std::vector<std::u16string> parts;
        // An empty path is refused, so a root can't be deleted.
        if (!splitRegistryPath(path, &parts) || parts.empty())
            return RegistryStatus::kInvalidName;
        return place_->modify([&](RegistryTree& tree) {
            const std::u16string last = parts.back();
            // The search stops one level above the key, because a node is removed through its
            // parent's list.
            std::vector<std::u16string> above(parts.begin(), parts.end() - 1);
            RegistryNode* parent = find(tree, root, above);
            if (!parent)
                return RegistryStatus::kNotFound;
            for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
                if (registryNamesEqual((*it)->name, last)) {
                    // The parent owns the child, so this destroys the whole subtree with its
                    // values.
                    parent->children.erase(it);
                    return RegistryStatus::kOk;
                }
            }
            return RegistryStatus::kNotFound;
        });
    }

    RegistryStatus exportText(const RegistryRoot* root, const std::u16string& path,
                              std::string* text) const override {
        std::vector<std::u16string> parts;
        if (!splitRegistryPath(path, &parts))
            return RegistryStatus::kInvalidName;
        return place_->read([&](const RegistryTree& tree) {
            // Without a root the whole tree is exported and the path goes unused, though it must
            // still be well formed.
            if (!root) {
                *text = formatRegistryText(tree);
                return RegistryStatus::kOk;
            }
            const RegistryNode* node = find(const_cast<RegistryTree&>(tree), *root, parts);
            if (!node)
                return RegistryStatus::kNotFound;
            *text = formatRegistryKeyText(*root, path, *node);
            return RegistryStatus::kOk;
        });
    }

    std::string lastError() const override { return place_->lastError(); }

private:
    std::shared_ptr<RegistryTreePlace> place_;
};

// Keeps the tree in the object itself, so its content ends with the registry and its open keys.
// Callbacks run directly on the tree; what a failing change has already altered is not undone.
class MemoryPlace : public RegistryTreePlace {
public:
    RegistryStatus read(const std::function<RegistryStatus(const RegistryTree&)>& use) override {
        return use(tree_);
    }
    RegistryStatus modify(const std::function<RegistryStatus(RegistryTree&)>& change) override {
        return change(tree_);
    }
    std::string lastError() const override { return std::string(); }

private:
    RegistryTree tree_;
};

}  // namespace

std::unique_ptr<Registry> createTreeRegistry(std::unique_ptr<RegistryTreePlace> place) {
    return std::make_unique<TreeRegistry>(std::move(place));
}

std::unique_ptr<Registry> createMemoryRegistry() { return createTreeRegistry(std::make_unique<MemoryPlace>()); }

}  // namespace zelplatform
