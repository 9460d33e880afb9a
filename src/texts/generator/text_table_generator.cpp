// SPDX-License-Identifier: MIT
// Turns the per-language text files (texts/<code>.json) into the typed string trees.
//
//   quillmar_text_table_generator <output dir> [--qml <QML output dir>] [--table <section> <output dir>]
//                                 <base.json> [<other.json>...]
//
// The base language's file is the schema: its sections, keys and parameters are what every
// other language must have, no more and no less. Anything else stops the build with the
// file, line and key path at fault. Output files are rewritten only when their text changes,
// so that an edit to one language recompiles only that language.
//
// A root section named by --table is left out of the trees and written as a flat table of its
// own (commandLine -> command_line_texts.h: struct CommandLineTexts, commandLineTexts(locale)),
// Qt Core only, for programs that print before, or without, the app's trees.
//
// File format (JSON, keys kept in file order):
//   "key": "text"                  a text; {name} inserts a parameter declared in "@parameters"
//   "key": { ... }                 a section
//   "key": [ "text", ... ]         a list of texts of {appName}
//   "#anything": "..."             a note for translators; ignored
//   "@parameters": { "name": "text" | "integer" }   base file, root only
//   "@type": "Name"                base file: sections of the same shape share the C++ type TranslationsName
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The message is given in parts, joined here, so that building it costs one string.
template <class... Parts> [[noreturn]] void fail(const Parts &...parts)
{
    std::string message;
    ((message += parts), ...);
    std::fprintf(stderr, "text tables: error: %s\n", message.c_str());
    std::exit(1);
}

// Declared ahead because a value owns its members and a member holds a value; the unique_ptr in
// between lets the type contain itself.
struct Value;
using Members = std::vector<std::pair<std::string, std::unique_ptr<Value>>>;

// One node of the parsed file. The kind decides which field counts: text for a text, members for
// an object, items for a list; the others stay empty. Check the kind before reading, because an
// object read as a text looks like an empty text.
struct Value {
    enum class Kind { text, object, list } kind = Kind::text;
    // Line on which the value itself starts, not its key; where() prints it in error messages.
    int line = 0;
    std::string text;
    Members members; // object, in file order
    std::vector<std::unique_ptr<Value>> items; // list
};

// A JSON reader that keeps the order of keys (translators read the files top to bottom, and
// the trees list their keys in that order) and knows the line of every value.
class JsonReader {
public:
    JsonReader(std::string fileName, std::string text)
        : m_fileName(std::move(fileName))
        , m_text(std::move(text))
    {
    }

    std::unique_ptr<Value> document()
    {
        // A UTF-8 byte order mark is stepped over, since value() would refuse it as an unknown
        // character. With a file shorter than three bytes compare() simply finds no match.
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_position = 3;
        // One value is read by recursive descent, then nothing but white space may follow. The
        // root must be an object because the schema and the checks walk its members.
        auto root = value();
        skipSpace();
        if (m_position != m_text.size())
            error("unexpected text after the end of the document");
        if (root->kind != Value::Kind::object)
            error("the document must be an object");
        return root;
    }

private:
    // Reports the line reached so far. That is accurate because skipSpace() counts each line break
    // it passes, and string() refuses raw line breaks, so no other token can span lines.
    [[noreturn]] void error(const std::string &message) const
    {
        fail(m_fileName + ":" + std::to_string(m_line) + ": " + message);
    }

    // The one place where m_line moves forward. Code that steps over a line break in another way
    // would shift the line numbers of all later messages.
    void skipSpace()
    {
        while (m_position < m_text.size()) {
            const char c = m_text[m_position];
            if (c == '\n')
                ++m_line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++m_position;
        }
    }

    // Shows the next significant character without consuming it. The end of the file is an error
    // here, so callers may use the result without a test of their own, and must advance m_position
    // themselves to take it.
    char peek()
    {
        skipSpace();
        if (m_position >= m_text.size())
            error("unexpected end of file");
        return m_text[m_position];
    }

    void expect(char c)
    {
        if (peek() != c)
            error(std::string("expected '") + c + "'");
        ++m_position;
    }

    // Reads one value of any kind and calls itself for the members of a section and the items of a
    // list. On return m_position stands just after the value.
    std::unique_ptr<Value> value()
    {
        // peek() has to come before the line is stored: it skips the white space in front of the
        // value, and until then m_line may still be that of the preceding token.
        const char c = peek();
        auto result = std::make_unique<Value>();
        result->line = m_line;
        if (c == '"') {
            result->text = string();
        } else if (c == '{') {
            result->kind = Value::Kind::object;
            ++m_position;
            // Keys seen in this one object; the same key in another section is no conflict.
            // Refusing duplicates matters because member() returns the first match, so a second
            // text would be dropped without a word.
            std::set<std::string> seen;
            if (peek() != '}') {
                for (;;) {
                    const int keyLine = m_line;
                    if (peek() != '"')
                        error("expected a key in double quotes");
                    std::string key = string();
                    if (!seen.insert(key).second) {
                        m_line = keyLine;
                        error("the key \"" + key + "\" appears twice");
                    }
                    expect(':');
                    result->members.emplace_back(std::move(key), value());
                    if (peek() != ',')
                        break;
                    // After a comma the loop insists on another key, so a trailing comma as in
                    // {"a": "b",} is an error, as in strict JSON.
                    ++m_position;
                }
            }
            expect('}');
        } else if (c == '[') {
            result->kind = Value::Kind::list;
            ++m_position;
            if (peek() != ']') {
                for (;;) {
                    result->items.push_back(value());
                    if (peek() != ',')
                        break;
                    ++m_position;
                }
            }
            expect(']');
        } else {
            // Numbers, true, false and null end up here: valid JSON, but with no meaning in a text
            // file.
            error("only texts in double quotes, sections {...} and lists [...] are allowed");
        }
        return result;
    }

    static void appendUtf8(std::string &out, unsigned codePoint)
    {
        if (codePoint < 0x80) {
            out += char(codePoint);
        } else if (codePoint < 0x800) {
            out += char(0xC0 | (codePoint >> 6));
            out += char(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += char(0xE0 | (codePoint >> 12));
            out += char(0x80 | ((codePoint >> 6) & 0x3F));
            out += char(0x80 | (codePoint & 0x3F));
        } else {
            out += char(0xF0 | (codePoint >> 18));
            out += char(0x80 | ((codePoint >> 12) & 0x3F));
            out += char(0x80 | ((codePoint >> 6) & 0x3F));
            out += char(0x80 | (codePoint & 0x3F));
        }
    }

    unsigned hex4()
    {
        if (m_position + 4 > m_text.size())
            error("incomplete \\u escape");
        const std::string digits = m_text.substr(m_position, 4);
        if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            error("\\u must be followed by four hexadecimal digits");
        m_position += 4;
        return unsigned(std::stoul(digits, nullptr, 16));
    }

    // Returns the text with its escapes resolved, as UTF-8. Call it only when peek() has just
    // shown the opening quote: the first character is skipped without a look.
    std::string string()
    {
        ++m_position; // opening quote
        std::string out;
        for (;;) {
            if (m_position >= m_text.size())
                error("a text is not closed by a double quote");
            const char c = m_text[m_position++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character
            // would be negative there and would count as control characters.
            if (c == '\n' || (static_cast<unsigned char>(c) < 0x20))
                error("a line break or control character inside a text must be written as an escape (\\n)");
            // Bytes other than a quote, a backslash or a control character are copied as they are,
            // so UTF-8 in the file reaches the result unchanged.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_position >= m_text.size())
                error("a text ends in a backslash");
            const char escaped = m_text[m_position++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                unsigned codePoint = hex4();
                // Characters above U+FFFF are written in JSON as two escapes, a high surrogate and
                // a low one. Either half alone is an error, since it stands for no character and
                // has no valid UTF-8 form.
                if (codePoint >= 0xD800 && codePoint < 0xDC00) {
                    // At the end of the file compare() sees fewer than two characters and reports
                    // a difference, so no separate length check is needed.
                    if (m_text.compare(m_position, 2, "\\u") != 0)
                        error("a high surrogate must be followed by a low one");
                    m_position += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        error("a high surrogate must be followed by a low one");
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                } else if (codePoint >= 0xDC00 && codePoint < 0xE000) {
                    error("a low surrogate without a high one");
                }
                appendUtf8(out, codePoint);
                break;
            }
            default:
                error(std::string("unknown escape \\") + escaped);
            }
        }
    }

    std::string m_fileName;
    std::string m_text;
    size_t m_position = 0;
    int m_line = 1;
};

// ---- The schema, read from the base language ----

enum class ParameterType { text, integer };

// A text is a row of pieces to be joined in order: "Hi {appName}!" gives the literal "Hi ", the
// parameter appName and the literal "!".
struct Piece {
    bool isParameter = false;
    std::string value; // literal bytes or parameter name
};

// Section and Entry contain each other. A vector of a type not yet complete is allowed as a member
// since C++17, provided Entry is defined before the vector is used.
struct Entry;

// One section of the base file. typeName follows from the path and is unique to the section, while
// sharedType may be the same for several; interfaceName() picks the shared one when there is one.
struct Section {
    std::string path; // "dialogs.permissions.photos"
    std::string typeName; // "TranslationsDialogsPermissionsPhotos"
    std::string sharedType; // "TranslationsPermission" when declared with @type
    std::vector<Entry> entries;
};

// One key of a section, with what the generated C++ needs to know about it. The texts themselves
// are not kept here; they are looked up in each Language when they are checked or written.
struct Entry {
    // A text without parameters is a text, one with at least one parameter a function. The base
    // file alone decides which, and the generated signature follows from it.
    enum class Kind { text, function, list, section } kind = Kind::text;
    std::string key;
    // Text of the nearest note above the key in the base file, copied as a comment above the
    // member in the generated headers; empty when there is none.
    std::string note;
    std::vector<std::string> parameters; // function and list items, in order of first use
    // Number of items in the base file, which the other languages must match; meaningful for lists
    // only.
    size_t listSize = 0;
    std::unique_ptr<Section> section;
};

struct Language {
    std::string code;
    std::string fileName;
    std::unique_ptr<Value> root;
};

// Changes ASCII a to z only and leaves an empty text or another first character alone. Used to
// build type names: "photos" becomes "Photos", the language code "en" becomes "En".
std::string upperFirst(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// Keys, parameters, @type names and language codes go straight into C++ identifiers, so they are
// limited to letters, digits and the underscore, and must not start with a digit.
bool isIdentifier(const std::string &key)
{
    if (key.empty() || !(std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_'))
        return false;
    for (char c : key) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    // Every generated section class has a member function accept(), which a key of that name would
    // clash with.
    return key != "accept";
}

bool isNote(const std::string &key) { return !key.empty() && key[0] == '#'; }
bool isDirective(const std::string &key) { return !key.empty() && key[0] == '@'; }

std::string where(const Language &language, const Value &value)
{
    return language.fileName + ":" + std::to_string(value.line);
}

// Builds the dotted path shown in messages and stored in Section::path. The root has an empty
// path, so its keys get no leading dot: "" and "dialogs" give "dialogs", and "dialogs" and
// "photos" give "dialogs.photos".
std::string joinPath(const std::string &prefix, const std::string &key)
{
    return prefix.empty() ? key : prefix + "." + key;
}

// Built once from the base language, then read only. Errors in the base file's keys, directives or
// parameters end the program inside the constructor, so a finished Schema can be relied on by the
// checks and the Generator.
class Schema {
public:
    Schema(const Language &base, const std::vector<std::string> &tableNames)
        : m_base(base)
    {
        // Must run before readSection(), which splits every text and refuses a {name} that is not
        // yet in m_parameters.
        readParameters();
        m_root = readSection(*base.root, "", "Translations");
        // Tables are moved out of the root, so code that walks root() never meets them and must
        // ask tables() as well. A name given twice fails on the second round, because the section
        // has already left the root.
        for (const std::string &name : tableNames) {
            const auto entry = std::find_if(m_root->entries.begin(), m_root->entries.end(),
                [&](const Entry &candidate) { return candidate.key == name; });
            if (entry == m_root->entries.end() || !entry->section)
                fail(base.fileName + ": --table " + name + ": the root has no section of that name");
            // A table becomes a struct of plain QString members, which has no room for functions,
            // lists or nested sections. A text with a {name} counts as a function and is refused
            // too.
            for (const Entry &text : entry->section->entries) {
                if (text.kind != Entry::Kind::text)
                    fail(base.fileName + ": " + name + "." + text.key
                        + ": a section written as a table holds texts only (%1 for what the program fills in)");
            }
            // The section is taken over before its entry is erased, which would otherwise destroy
            // it. m_tables keeps the order of the names given, and main() relies on that to match
            // each table with its directory.
            m_tables.push_back(std::move(entry->section));
            m_root->entries.erase(entry);
        }
    }

    const Section &root() const { return *m_root; }
    const std::vector<std::unique_ptr<Section>> &tables() const { return m_tables; }
    // The name must be declared, otherwise at() throws. Names taken from an Entry or from pieces()
    // meet this, since pieces() has already refused unknown ones.
    ParameterType parameterType(const std::string &name) const { return m_parameters.at(name); }

    // The pieces of a text; every {name} must be a declared parameter.
    std::vector<Piece> pieces(const Language &language, const Value &value, const std::string &path) const
    {
        // Literal characters gather in one buffer until a parameter or the end of the text closes
        // the piece, so two literals never stand side by side.
        std::vector<Piece> result;
        std::string literal;
        const std::string &text = value.text;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '}')
                fail(where(language, value) + ": " + path + ": a '}' without '{'; braces only mark parameters");
            if (text[i] != '{') {
                literal += text[i];
                continue;
            }
            const size_t end = text.find('}', i);
            // A second '{' before the closing brace means the first one was never closed, as in
            // "{a {b}". find() returns npos when there is no further '{', and that is never less
            // than end.
            if (end == std::string::npos || text.find('{', i + 1) < end)
                fail(where(language, value) + ": " + path + ": a '{' without '}'; braces only mark parameters");
            const std::string name = text.substr(i + 1, end - i - 1);
            if (!m_parameters.count(name))
                fail(where(language, value), ": ", path, ": {", name,
                    "} is not a parameter (declared: ", declaredParameters(), ")");
            if (!literal.empty())
                result.push_back({ false, std::move(literal) });
            // A moved-from string has an unspecified value, so it is cleared before it collects
            // the next literal.
            literal.clear();
            result.push_back({ true, name });
            // Continue at the closing brace; the loop's ++i then steps past it.
            i = end;
        }
        // An empty text still yields one empty literal. The result therefore has at least one
        // piece, and expression() always has something to write after "return".
        if (!literal.empty() || result.empty())
            result.push_back({ false, literal });
        return result;
    }

    // Each name once, in order of first use: "{b} {a} {b}" gives b, a. For the base language this
    // order becomes the order of the C++ arguments.
    static std::vector<std::string> parametersOf(const std::vector<Piece> &pieces)
    {
        std::vector<std::string> names;
        for (const Piece &piece : pieces) {
            if (piece.isParameter && std::find(names.begin(), names.end(), piece.value) == names.end())
                names.push_back(piece.value);
        }
        return names;
    }

private:
    std::string declaredParameters() const
    {
        std::string names;
        for (const auto &[name, type] : m_parameters)
            names += (names.empty() ? "" : ", ") + name;
        return names;
    }

    // Collects the declared parameters from the root of the base file. Without an @parameters
    // section the map stays empty, and then any {name} in a text is an error.
    void readParameters()
    {
        for (const auto &[key, value] : m_base.root->members) {
            if (key != "@parameters")
                continue;
            if (value->kind != Value::Kind::object)
                fail(where(m_base, *value) + ": @parameters must be a section of name: \"text\" | \"integer\"");
            for (const auto &[name, type] : value->members) {
                if (!isIdentifier(name) || type->kind != Value::Kind::text
                    || (type->text != "text" && type->text != "integer"))
                    fail(where(m_base, *type) + ": parameter " + name + " must be of type \"text\" or \"integer\"");
                m_parameters[name] = type->text == "text" ? ParameterType::text : ParameterType::integer;
            }
        }
    }

    // Turns one object of the base file into a Section and calls itself for nested ones. The type
    // name grows with the path: "Translations" at the root, then "TranslationsDialogs", then
    // "TranslationsDialogsPhotos".
    std::unique_ptr<Section> readSection(const Value &object, const std::string &path, const std::string &typeName)
    {
        auto section = std::make_unique<Section>();
        section->path = path;
        section->typeName = typeName;
        std::string pendingNote;
        for (const auto &[key, value] : object.members) {
            const std::string keyPath = joinPath(path, key);
            if (isNote(key)) {
                // With several notes in a row the last text wins. Notes that are not texts are
                // skipped and leave the pending one in place.
                if (value->kind == Value::Kind::text)
                    pendingNote = value->text;
                continue;
            }
            if (isDirective(key)) {
                // @type is refused at the root, whose type is fixed. The value "Permission" makes
                // the shared type "TranslationsPermission", so it has to be an identifier as well.
                if (key == "@type" && !path.empty() && value->kind == Value::Kind::text && isIdentifier(value->text))
                    section->sharedType = "Translations" + value->text;
                else if (!(key == "@parameters" && path.empty()))
                    fail(where(m_base, *value) + ": " + keyPath + ": unknown directive");
                continue;
            }
            if (!isIdentifier(key))
                fail(where(m_base, *value) + ": " + keyPath + ": a key must be a name of letters and digits");
            Entry entry;
            entry.key = key;
            // Takes the note and empties the variable in one step, so a note belongs to the next
            // key alone and does not carry over to the ones after it.
            entry.note = std::exchange(pendingNote, {});
            switch (value->kind) {
            case Value::Kind::text:
                entry.parameters = parametersOf(pieces(m_base, *value, keyPath));
                entry.kind = entry.parameters.empty() ? Entry::Kind::text : Entry::Kind::function;
                break;
            case Value::Kind::list:
                entry.kind = Entry::Kind::list;
                entry.listSize = value->items.size();
                // Fixed rather than read from the texts: list items become functions with the
                // single argument appName, so each item must use that parameter and no other.
                entry.parameters = { "appName" };
                for (const auto &item : value->items) {
                    if (item->kind != Value::Kind::text || !m_parameters.count("appName")
                        || parametersOf(pieces(m_base, *item, keyPath)) != entry.parameters)
                        fail(where(m_base, *item) + ": " + keyPath + ": every item of a list is a text of {appName}");
                }
                break;
            case Value::Kind::object:
                entry.kind = Entry::Kind::section;
                entry.section = readSection(*value, keyPath, typeName + upperFirst(key));
                break;
            }
            section->entries.push_back(std::move(entry));
        }
        // Done after the loop because the comparison needs the complete list of entries, wherever
        // in the section @type stands.
        if (!section->sharedType.empty())
            checkSharedShape(*section);
        return section;
    }

    // Writes keys, kinds, parameters and nested sections as one string, so that two shapes can be
    // compared with ==. A text "title" and a function "body" of appName give
    // "title:0;body:1,appName;". Order counts, of keys as well as parameters; notes do not.
    static std::string shape(const Section &section)
    {
        std::string text;
        for (const Entry &entry : section.entries) {
            text += entry.key + ":" + std::to_string(int(entry.kind));
            for (const std::string &parameter : entry.parameters)
                text += "," + parameter;
            if (entry.section)
                text += "{" + shape(*entry.section) + "}";
            text += ";";
        }
        return text;
    }

    void checkSharedShape(const Section &section)
    {
        // The first section of a shared type records the shape and later ones must match it. The
        // generator depends on this: it writes the shared class from the first section only and
        // makes the others aliases of it.
        const auto [it, inserted] = m_sharedShapes.emplace(section.sharedType, shape(section));
        if (!inserted && it->second != shape(section))
            fail(m_base.fileName + ": " + section.path + ": its keys differ from another section of @type "
                + section.sharedType.substr(std::string("Translations").size()));
    }

    // A reference, not a copy: the base Language must outlive the Schema and must not move in
    // memory.
    const Language &m_base;
    std::map<std::string, ParameterType> m_parameters;
    std::map<std::string, std::string> m_sharedShapes;
    std::unique_ptr<Section> m_root;
    std::vector<std::unique_ptr<Section>> m_tables;
};

// ---- Checking a language against the schema ----

const Value *member(const Value &object, const std::string &key)
{
    for (const auto &[name, value] : object.members) {
        if (name == key)
            return value.get();
    }
    return nullptr;
}

// Compares one section of a language with the schema in both directions: first no key that the
// base lacks, then no key missing, each of the right kind. Nested sections are checked by
// recursion, so an accepted language can be walked by the schema alone.
void checkLanguage(
    const Schema &schema, const Language &language, bool isBase, const Section &section, const Value &object)
{
    for (const auto &[key, value] : object.members) {
        if (isNote(key))
            continue;
        const std::string keyPath = joinPath(section.path, key);
        if (isDirective(key)) {
            if (isBase)
                continue; // read by the schema
            fail(where(language, *value) + ": " + keyPath + ": directives belong in the base language only");
        }
        bool known = false;
        for (const Entry &entry : section.entries)
            known = known || entry.key == key;
        // Table sections were taken out of the root's entries, so here they would look unknown.
        // They are let through by name, and main() checks their contents in a separate call.
        if (section.path.empty()) {
            for (const auto &table : schema.tables())
                known = known || table->path == key;
        }
        if (!known)
            fail(where(language, *value) + ": " + keyPath + " is not a key of the base language");
    }
    for (const Entry &entry : section.entries) {
        const std::string keyPath = joinPath(section.path, entry.key);
        const Value *value = member(object, entry.key);
        if (!value)
            fail(language.fileName + ": " + keyPath + " is missing (every language has every key of the base)");
        // Has to pass before the value's fields are read: pieces() reads value.text, which is
        // empty in a section or list and would only lead to a misleading message about parameters.
        const auto expectKind = [&](Value::Kind kind, const char *what) {
            if (value->kind != kind)
                fail(where(language, *value) + ": " + keyPath + " must be " + what + ", as in the base language");
        };
        const auto expectParameters = [&](const Value &text) {
            // A translation may place the parameters in any order, but must use every one.
            std::vector<std::string> used = Schema::parametersOf(schema.pieces(language, text, keyPath));
            // Sorted as a copy, because the order in entry.parameters is the argument order of the
            // generated function and must stay as it is.
            std::vector<std::string> expected = entry.parameters;
            std::sort(used.begin(), used.end());
            std::sort(expected.begin(), expected.end());
            if (used != expected) {
                std::string names;
                for (const std::string &name : entry.parameters)
                    names += " {" + name + "}";
                fail(where(language, text), ": ", keyPath, " must use exactly the parameters", names,
                    names.empty() ? " (none)" : "", ", as the base language does");
            }
        };
        switch (entry.kind) {
        case Entry::Kind::text:
        // One rule serves both kinds. A plain text has no expected parameters, so a translation
        // that uses a {name} fails; the generated function would have no argument to fill it with.
        case Entry::Kind::function:
            expectKind(Value::Kind::text, "a text");
            expectParameters(*value);
            break;
        case Entry::Kind::list:
            expectKind(Value::Kind::list, "a list");
            if (value->items.size() != entry.listSize)
                fail(where(language, *value) + ": " + keyPath + " must have " + std::to_string(entry.listSize)
                    + " items, as in the base language");
            for (const auto &item : value->items) {
                if (item->kind != Value::Kind::text)
                    fail(where(language, *item) + ": " + keyPath + ": list items are texts");
                expectParameters(*item);
            }
            break;
        case Entry::Kind::section:
            expectKind(Value::Kind::object, "a section");
            checkLanguage(schema, language, isBase, *entry.section, *value);
            break;
        }
    }
}

// The %1, %2... a program fills into a table's text with QString::arg: a translation may
// move them but must keep every one and add none, or the program's values land wrong.
std::set<std::string> numberedPlaceholders(const std::string &text)
{
    std::set<std::string> found;
    // Written as i + 1 < size() rather than i < size() - 1, which would wrap around to a huge
    // number for an empty text.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
            found.insert(text.substr(i, 2));
    }
    return found;
}

// Looks members up without testing for null, so checkLanguage() must have accepted the table in
// both languages first. main() keeps that order, with the base language at index 0 checked before
// the others.
void checkNumberedPlaceholders(const Language &base, const Language &language, const Section &table)
{
    const Value &baseTable = *member(*base.root, table.path);
    const Value &translated = *member(*language.root, table.path);
    for (const Entry &entry : table.entries) {
        const Value &text = *member(translated, entry.key);
        if (numberedPlaceholders(text.text) != numberedPlaceholders(member(baseTable, entry.key)->text))
            fail(where(language, text), ": ", table.path, ".", entry.key,
                " must use the same %1, %2... as the base language");
    }
}

// ---- Writing C++ ----

std::string literal(const std::string &bytes)
{
    std::string out = "QStringLiteral(\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char octal[8];
            // Always three octal digits, the most an octal escape can take. A tab followed by the
            // digit 1 becomes \0111, read as \011 and then 1; a shorter escape would swallow the
            // digit.
            std::snprintf(octal, sizeof octal, "\\%03o", unsigned(byte));
            out += octal;
        } else {
            out += c; // UTF-8 passes through; the sources are compiled as UTF-8
        }
    }
    return out + "\")";
}

// Writes the generated sources as text from the schema and the checked languages. It repeats few
// checks of its own, so every language must have passed checkLanguage() before its texts are
// written.
class Generator {
public:
    Generator(const Schema &schema, std::string outputDirectory)
        : m_schema(schema)
        , m_outputDirectory(std::move(outputDirectory))
    {
    }

    void writeSectionsHeader(const std::string &baseFile)
    {
        std::ostringstream out;
        out << "// Generated from " << baseFile << " by the text table generator: edit the texts there.\n"
            << "#pragma once\n\n#include \"core/i18n/lazy_section.h\"\n#include \"core/i18n/translation_value.h\"\n\n"
            << "#include <memory>\n\nclass TranslationsVisitor;\n";
        // Type names already written, shared by all calls below, so that sections with the same
        // @type produce one class even when they sit in different branches.
        std::set<std::string> declared;
        for (const Entry &entry : m_schema.root().entries) {
            if (entry.section)
                declareInterfaces(out, *entry.section, declared);
        }
        write("translations_sections.h", out.str());
    }

    void writeSectionsSource(const std::string &baseFile)
    {
        std::ostringstream out;
        out << "// Generated from " << baseFile << " by the text table generator: edit the texts there.\n"
            << "#include \"core/i18n/translations_sections.h\"\n\n#include \"core/i18n/translations_visitor.h\"\n";
        // The bodies go to a stream of their own because the helper appNameFunctions() must stand
        // above them in the file, and whether it is needed is known only once they are written.
        std::ostringstream body;
        std::set<std::string> defined;
        bool usesLists = false;
        for (const Entry &entry : m_schema.root().entries) {
            if (entry.section)
                defineAccept(body, *entry.section, defined, usesLists);
        }
        if (usesLists) {
            out << "\nnamespace {\n\nQList<TextFunction> appNameFunctions(const QList<AppNameText> &texts)\n{\n"
                << "    QList<TextFunction> functions;\n    functions.reserve(texts.size());\n"
                << "    for (const AppNameText &text : texts) {\n"
                << "        functions.append({ { QStringLiteral(\"appName\") }, [text](const QVariantMap &arguments) "
                   "{\n"
                << "                              return "
                   "text(arguments.value(QStringLiteral(\"appName\")).toString());\n"
                << "                          } });\n    }\n    return functions;\n}\n\n} // namespace\n";
        }
        out << body.str();
        write("translations_sections.cpp", out.str());
    }

    // Writes the section classes of one language and the constructor that hands their factories to
    // the tree. The base language is the class Translations itself and gets only a source file;
    // the others get a derived class and its header.
    void writeLanguage(const Language &language, bool isBase)
    {
        const std::string suffix = upperFirst(language.code);
        const std::string treeType = isBase ? "Translations" : "Translations" + suffix;
        if (!isBase) {
            std::ostringstream header;
            header << "// Generated from " << language.fileName << " by the text table generator.\n#pragma once\n\n"
                   << "#include \"core/i18n/translations.h\"\n\nclass " << treeType
                   << " final : public Translations {\npublic:\n    " << treeType << "();\n};\n";
            write("translations_" + language.code + ".h", header.str());
        }
        std::ostringstream out;
        out << "// Generated from " << language.fileName << " by the text table generator: edit the texts there.\n"
            << "#include \"core/i18n/translations" << (isBase ? "" : "_" + language.code) << ".h\"\n\nnamespace {\n";
        for (const Entry &entry : m_schema.root().entries) {
            if (entry.section)
                defineImplementation(out, language, *entry.section, *member(*language.root, entry.key), suffix);
        }
        // The same text works for both cases: in the base language ": Translations(...)" delegates
        // to another constructor of the class, in the others it calls the base class. The file's
        // code must be an enumerator of AppLocale, or the result does not compile.
        out << "\n} // namespace\n\n"
            << treeType << "::" << treeType << "()\n    : Translations(AppLocale::" << language.code
            << ",\n        Translations::Sections {\n";
        // Designated initialisers must follow the order in which the struct declares its members,
        // so Translations::Sections has to list the sections in the order of the base file's root.
        for (const Entry &entry : m_schema.root().entries) {
            if (entry.section)
                out << "            ." << entry.key << " = " << factory(*entry.section, suffix) << ",\n";
            else
                fail(language.fileName + ": " + entry.key + ": the root holds sections only");
        }
        out << "        })\n{\n}\n";
        write("translations_" + language.code + ".cpp", out.str());
    }

    // The trees as QML reads them (Tr.t.homePage.save): one QObject type per section, one
    // constant property per key, so that qmllint knows every path. The texts come from the
    // tree's nested map (ui/i18n/translation_map.h); functions of the product's name are
    // there already applied, functions of other parameters stay with C++ and are left out.
    void writeQmlTree(const std::string &qmlDirectory, const std::string &baseFile) const
    {
        std::ostringstream header;
        header << "// Generated from " << baseFile << " by the text table generator: edit the texts there.\n"
               << "#pragma once\n\n#include \"ui/i18n/qml_translations_root.h\"\n\n#include <QObject>\n"
               << "#include <QStringList>\n#include <QVariantMap>\n#include <QtQml/qqmlregistration.h>\n";
        std::ostringstream source;
        source << "// Generated from " << baseFile << " by the text table generator: edit the texts there.\n"
               << "#include \"ui/i18n/translations_qml.h\"\n";
        std::set<std::string> declared;
        for (const Entry &entry : m_schema.root().entries) {
            if (entry.section)
                declareQmlSection(header, source, *entry.section, declared);
        }
        // The root comes last because its class has pointers to the section classes, whose names
        // must be declared before it.
        declareQmlClass(header, source, m_schema.root(), "QmlTranslations", "QmlTranslationsRoot");
        write(qmlDirectory, "translations_qml.h", header.str());
        write(qmlDirectory, "translations_qml.cpp", source.str());
    }

    // A root section as a flat table: one QString member per key, one constant table per
    // language, chosen by AppLocale; a language the files do not have reads the base's.
    void writeTable(const std::string &directory, const Section &table, const std::vector<Language> &languages) const
    {
        const std::string baseFile = languages.front().fileName;
        std::string fileName;
        // Each capital becomes an underscore and the small letter, so the file name is in snake
        // case while the type and function keep the key's own spelling.
        for (char c : table.path) {
            if (c >= 'A' && c <= 'Z')
                fileName += std::string("_") + char(c - 'A' + 'a');
            else
                fileName += c;
        }
        fileName += "_texts";
        const std::string type = upperFirst(table.path) + "Texts";
        const std::string function = table.path + "Texts";
        std::ostringstream header;
        header << "// Generated from " << baseFile << " by the text table generator: edit the texts there.\n"
               << "#pragma once\n\n#include \"texts/app_locale.h\"\n\n#include <QString>\n\n"
               << "// The texts of the \"" << table.path << "\" section, one member per key.\nstruct " << type
               << " {\n";
        for (const Entry &entry : table.entries) {
            if (!entry.note.empty())
                header << "    // " << entry.note << "\n";
            header << "    QString " << entry.key << ";\n";
        }
        header << "};\n\nconst " << type << " &" << function << "(AppLocale locale);\n";
        std::ostringstream source;
        source << "// Generated from " << baseFile << " by the text table generator: edit the texts there.\n"
               << "#include \"texts/" << fileName << ".h\"\n\nconst " << type << " &" << function
               << "(AppLocale locale)\n{\n    switch (locale) {\n";
        // Writes one constant table and the return of it. It is a static local of the generated
        // function, built on the first call that needs it, so the reference returned stays valid
        // afterwards.
        const auto tableOf = [&](const Language &language, const std::string &indent) {
            std::ostringstream out;
            out << indent << "static const " << type << " texts {\n";
            const Value &object = *member(*language.root, table.path);
            // Walks the schema's entries, not the translation's: the initialisers then follow the
            // member order of the struct, however the translator ordered the keys.
            for (const Entry &entry : table.entries) {
                const std::string path = joinPath(table.path, entry.key);
                out << indent << "    ." << entry.key << " = " << expression(language, *member(object, entry.key), path)
                    << ",\n";
            }
            out << indent << "};\n" << indent << "return texts;\n";
            return out.str();
        };
        // Starts at 1 because the base language comes last. Its case only breaks out of the
        // switch, and the base table stands after it, where a locale without a case of its own
        // arrives too. The braces of each case keep the variables named texts apart.
        for (size_t i = 1; i < languages.size(); ++i)
            source << "    case AppLocale::" << languages[i].code << ": {\n"
                   << tableOf(languages[i], "        ") << "    }\n";
        source << "    case AppLocale::" << languages.front().code << ":\n        break;\n    }\n"
               << tableOf(languages.front(), "    ") << "}\n";
        write(directory, fileName + ".h", header.str());
        write(directory, fileName + ".cpp", source.str());
    }

private:
    static std::string interfaceName(const Section &section)
    {
        return section.sharedType.empty() ? section.typeName : section.sharedType;
    }

    // Shared by the interfaces and the implementations, so that declaration and override cannot
    // drift apart. For an integer "count" and a text "name" it gives "QString key(int count, const
    // QString &name) const". The order is that of first use in the base text, so rewording that
    // text can change the arguments for C++ callers.
    std::string signature(const Entry &entry) const
    {
        if (entry.kind == Entry::Kind::list)
            return "QList<AppNameText> " + entry.key + "() const";
        std::string text = "QString " + entry.key + "(";
        for (size_t i = 0; i < entry.parameters.size(); ++i) {
            const std::string &name = entry.parameters[i];
            text += (i ? ", " : "")
                + std::string(m_schema.parameterType(name) == ParameterType::text ? "const QString &" : "int ") + name;
        }
        return text + ") const";
    }

    // Writes the abstract class of a section. Nested sections go first, because the class names
    // them in its accessors and LazySection members.
    void declareInterfaces(std::ostringstream &out, const Section &section, std::set<std::string> &declared) const
    {
        for (const Entry &entry : section.entries) {
            if (entry.section)
                declareInterfaces(out, *entry.section, declared);
        }
        const std::string name = interfaceName(section);
        // A shared type that already exists gets only an alias, so the section's own type name,
        // built from its path, still works in C++.
        if (!declared.insert(name).second) {
            out << "\nusing " << section.typeName << " = " << name << ";\n";
            return;
        }
        std::vector<const Entry *> subsections;
        // enable_shared_from_this is there for accept(), whose functions hold on to their section.
        // A section must therefore be owned by a std::shared_ptr when accept() runs.
        out << "\nclass " << name << " : public std::enable_shared_from_this<" << name << "> {\npublic:\n"
            << "    virtual ~" << name << "() = default;\n\n";
        for (const Entry &entry : section.entries) {
            if (!entry.note.empty())
                out << "    // " << entry.note << "\n";
            if (entry.section) {
                // Kept in file order, which fixes the order of the constructor's parameters.
                // defineImplementation() gathers its factories in the same order, and the two must
                // stay in step.
                subsections.push_back(&entry);
                out << "    const " << interfaceName(*entry.section) << " &" << entry.key << "() const { return m_"
                    << entry.key << ".get(); }\n";
            } else {
                out << "    virtual " << signature(entry) << " = 0;\n";
            }
        }
        out << "\n    void accept(TranslationsVisitor &visitor) const;\n";
        if (!subsections.empty()) {
            out << "\nprotected:\n    " << (subsections.size() == 1 ? "explicit " : "") << name << "(";
            for (size_t i = 0; i < subsections.size(); ++i)
                out << (i ? ", " : "") << "LazySection<" << interfaceName(*subsections[i]->section) << ">::Factory "
                    << subsections[i]->key;
            out << ")\n";
            for (size_t i = 0; i < subsections.size(); ++i)
                out << "        " << (i ? ", " : ": ") << "m_" << subsections[i]->key << "(" << subsections[i]->key
                    << ")\n";
            out << "    {\n    }\n\nprivate:\n";
            for (const Entry *entry : subsections)
                out << "    LazySection<" << interfaceName(*entry->section) << "> m_" << entry->key << ";\n";
        }
        out << "};\n";
        if (name != section.typeName)
            out << "\nusing " << section.typeName << " = " << name << ";\n";
    }

    // Writes accept(), which tells a visitor about each key of a section in file order. A shared
    // type gets one definition, since a second would not compile; usesLists is set when a list
    // occurs and is never reset here.
    void defineAccept(
        std::ostringstream &out, const Section &section, std::set<std::string> &defined, bool &usesLists) const
    {
        for (const Entry &entry : section.entries) {
            if (entry.section)
                defineAccept(out, *entry.section, defined, usesLists);
        }
        const std::string name = interfaceName(section);
        if (!defined.insert(name).second)
            return;
        out << "\nvoid " << name << "::accept(TranslationsVisitor &visitor) const\n{\n";
        for (const Entry &entry : section.entries) {
            const std::string key = literal(entry.key);
            switch (entry.kind) {
            case Entry::Kind::text:
                out << "    visitor.text(" << key << ", " << entry.key << "());\n";
                break;
            case Entry::Kind::function: {
                out << "    visitor.function(" << key << ",\n        { {";
                std::string call;
                for (size_t i = 0; i < entry.parameters.size(); ++i) {
                    const std::string &parameter = entry.parameters[i];
                    out << (i ? ", " : " ") << literal(parameter);
                    // Builds the argument list that unpacks the map, for example
                    // arguments.value(QStringLiteral("count")).toInt(). An argument missing from
                    // the map arrives as 0 or an empty string, as QVariant converts an invalid
                    // value.
                    call += std::string(i ? ", " : "") + "arguments.value(" + literal(parameter) + ")."
                        + (m_schema.parameterType(parameter) == ParameterType::text ? "toString()" : "toInt()");
                }
                // The function captures a shared_ptr to its section, so it can be called after the
                // visit, even when the tree has since let go of the section.
                out << " },\n            [self = shared_from_this()](const QVariantMap &arguments) {\n"
                    << "                return self->" << entry.key << "(" << call << ");\n            } });\n";
                break;
            }
            case Entry::Kind::list:
                usesLists = true;
                out << "    visitor.functionList(" << key << ", appNameFunctions(" << entry.key << "()));\n";
                break;
            case Entry::Kind::section:
                out << "    visitSection(visitor, " << key << ", " << entry.key << "());\n";
                break;
            }
        }
        out << "}\n";
    }

    // Joins the pieces with +: "Hello {appName}" becomes QStringLiteral("Hello ") + appName.
    // Integers are turned into text by QString::number, as adding an int to a QString would not
    // give its digits.
    std::string expression(const Language &language, const Value &text, const std::string &path) const
    {
        std::string result;
        for (const Piece &piece : m_schema.pieces(language, text, path)) {
            if (!result.empty())
                result += " + ";
            if (!piece.isParameter)
                result += literal(piece.value);
            else if (m_schema.parameterType(piece.value) == ParameterType::integer)
                result += "QString::number(" + piece.value + ")";
            else
                result += piece.value;
        }
        return result;
    }

    // Uses the section's own type name even when the type is shared: sections of one shape have
    // different texts and need a class each. The language suffix keeps the name apart from the
    // interface's.
    static std::string implementationName(const Section &section, const std::string &suffix)
    {
        return section.typeName + suffix;
    }

    static std::string factory(const Section &section, const std::string &suffix)
    {
        return "&makeSection<" + implementationName(section, suffix) + ", " + interfaceName(section) + ">";
    }

    // Writes the final class that holds one section's texts in one language. Nested classes come
    // first, because the constructor names them in the factories it passes on.
    void defineImplementation(std::ostringstream &out, const Language &language, const Section &section,
        const Value &object, const std::string &suffix) const
    {
        std::vector<const Entry *> subsections;
        for (const Entry &entry : section.entries) {
            if (entry.section) {
                subsections.push_back(&entry);
                defineImplementation(out, language, *entry.section, *member(object, entry.key), suffix);
            }
        }
        const std::string name = implementationName(section, suffix);
        out << "\nclass " << name << " final : public " << interfaceName(section) << " {\npublic:\n";
        if (!subsections.empty()) {
            out << "    " << name << "()\n        : " << interfaceName(section) << "(";
            for (size_t i = 0; i < subsections.size(); ++i)
                out << (i ? ",\n            " : "") << factory(*subsections[i]->section, suffix);
            out << ")\n    {\n    }\n";
        }
        for (const Entry &entry : section.entries) {
            // The path is used only in the messages of pieces(), which expression() calls to split
            // the text again.
            const std::string path = joinPath(section.path, entry.key);
            const Value &value = *member(object, entry.key);
            switch (entry.kind) {
            case Entry::Kind::text:
            case Entry::Kind::function:
                out << "    " << signature(entry) << " override { return " << expression(language, value, path)
                    << "; }\n";
                break;
            case Entry::Kind::list:
                out << "    " << signature(entry) << " override\n    {\n        return {\n";
                for (const auto &item : value.items)
                    out << "            [](const QString &appName) { return " << expression(language, *item, path)
                        << "; },\n";
                out << "        };\n    }\n";
                break;
            case Entry::Kind::section:
                // Nothing to write: the interface already has the accessor of a nested section,
                // and its factory was passed in the constructor above.
                break;
            }
        }
        out << "};\n";
    }

    // Texts, lists and sections always reach QML. A function does so only when appName is its sole
    // parameter, because its text is then complete without a value from the caller.
    static bool reachesQml(const Entry &entry)
    {
        return entry.kind != Entry::Kind::function
            || (entry.parameters.size() == 1 && entry.parameters.front() == "appName");
    }

    static std::string qmlName(const Section &section) { return "Qml" + interfaceName(section); }

    void declareQmlSection(std::ostringstream &header, std::ostringstream &source, const Section &section,
        std::set<std::string> &declared) const
    {
        for (const Entry &entry : section.entries) {
            if (entry.section)
                declareQmlSection(header, source, *entry.section, declared);
        }
        // Sections of one shared type have the same keys, kinds and parameters, so one QML class,
        // written from the first of them, serves them all.
        if (declared.insert(qmlName(section)).second)
            declareQmlClass(header, source, section, qmlName(section), "QObject");
    }

    void declareQmlClass(std::ostringstream &header, std::ostringstream &source, const Section &section,
        const std::string &name, const std::string &base) const
    {
        // Three streams are filled in one pass over the entries, so properties, members and
        // initialisers have the same order; members are initialised in the order they are
        // declared.
        std::ostringstream properties;
        std::ostringstream members;
        std::ostringstream initialisers;
        for (const Entry &entry : section.entries) {
            if (!reachesQml(entry))
                continue;
            const std::string key = literal(entry.key);
            std::string type;
            std::string value;
            switch (entry.kind) {
            case Entry::Kind::text:
            case Entry::Kind::function:
                type = "QString";
                value = "texts.value(" + key + ").toString()";
                break;
            case Entry::Kind::list:
                type = "QStringList";
                value = "texts.value(" + key + ").toStringList()";
                break;
            case Entry::Kind::section:
                type = qmlName(*entry.section) + " *";
                // A nested object gets its own part of the map and the enclosing object as its
                // QObject parent, which deletes it along with itself.
                value = "new " + qmlName(*entry.section) + "(texts.value(" + key + ").toMap(), this)";
                break;
            }
            // The values are set in the constructor, and CONSTANT tells QML that no change signal
            // will come: bindings do not notice a later change of the members.
            properties << "    Q_PROPERTY(" << type << (type.back() == '*' ? "" : " ") << entry.key << " MEMBER m_"
                       << entry.key << " CONSTANT)\n";
            members << "    " << type << (type.back() == '*' ? "" : " ") << "m_" << entry.key << ";\n";
            initialisers << "\n    , m_" << entry.key << "(" << value << ")";
        }
        header << "\nclass " << name << " : public " << base << " {\n    Q_OBJECT\n    QML_ANONYMOUS\n"
               << properties.str() << "\npublic:\n    " << name
               << "(const QVariantMap &texts, QObject *parent);\n\nprivate:\n"
               << members.str() << "};\n";
        // The root's base class takes the map as well as the parent, while a plain QObject takes
        // only the parent.
        source << "\n"
               << name << "::" << name << "(const QVariantMap &texts, QObject *parent)\n    : " << base << "("
               << (base == "QObject" ? "parent" : "texts, parent") << ")" << initialisers.str() << "\n{\n}\n";
    }

    void write(const std::string &fileName, const std::string &text) const { write(m_outputDirectory, fileName, text); }

    // Reads the present file first and returns when it already holds this text, which leaves its
    // time stamp alone. A file that cannot be opened counts as changed and is written. The
    // directory must exist, as it is not created here.
    static void write(const std::string &directory, const std::string &fileName, const std::string &text)
    {
        const std::string path = directory + "/" + fileName;
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            std::ostringstream current;
            current << existing.rdbuf();
            if (current.str() == text)
                return;
        }
        // Binary mode keeps line ends as \n on every platform, so the comparison above, also
        // binary, finds equal texts equal.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        // Flushed by hand so that a failed write, such as a full disk, is reported; the stream's
        // destructor would drop the error.
        if (!file.flush())
            fail("cannot write " + path);
    }

    const Schema &m_schema;
    std::string m_outputDirectory;
};

// Reads and parses one file, and takes the language code from its name: "texts/en.json" gives the
// file name "en.json" and the code "en". Messages and generated headers show the name without its
// directory.
Language readLanguage(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        fail("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    const size_t slash = path.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = fileName.rfind(".json");
    // The name must end in .json, so "en.json.bak" is refused. The code becomes part of class
    // names and an AppLocale enumerator, so "pt-BR.json" is refused for its hyphen.
    if (dot == std::string::npos || dot + 5 != fileName.size() || !isIdentifier(fileName.substr(0, dot)))
        fail(path + ": a text file is named <language code>.json");
    Language language { fileName.substr(0, dot), fileName, nullptr };
    language.root = JsonReader(fileName, text.str()).document();
    return language;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string usage = "usage: quillmar_text_table_generator <output dir> [--qml <QML output dir>] "
                              "[--table <section> <output dir>] <base.json> [<other.json>...]";
    if (argc < 3)
        fail(usage);
    int next = 2;
    std::string qmlDirectory;
    std::vector<std::string> tableNames;
    // Runs parallel to tableNames: the same index belongs to the same --table option.
    std::vector<std::string> tableDirectories;
    // Options may come in any order, but before the first text file, since the first argument that
    // is no option ends the loop. An option with too few arguments after it shows the usage.
    for (;;) {
        const std::string option = next < argc ? argv[next] : "";
        if (option == "--qml" && next + 1 < argc) {
            qmlDirectory = argv[next + 1];
            next += 2;
        } else if (option == "--table" && next + 2 < argc) {
            tableNames.emplace_back(argv[next + 1]);
            tableDirectories.emplace_back(argv[next + 2]);
            next += 3;
        } else if (option == "--qml" || option == "--table") {
            fail(usage);
        } else {
            break;
        }
    }
    if (next >= argc)
        fail(usage);
    // Filled completely before the schema is built, because the schema keeps a reference to the
    // first element and a growing vector would move it.
    std::vector<Language> languages;
    for (int i = next; i < argc; ++i)
        languages.push_back(readLanguage(argv[i]));

    const Schema schema(languages.front(), tableNames);
    // All languages are checked before the first file is written, so a fault found here leaves the
    // output directories as they were. The base goes first, at index 0.
    for (size_t i = 0; i < languages.size(); ++i) {
        checkLanguage(schema, languages[i], i == 0, schema.root(), *languages[i].root);
        for (const auto &table : schema.tables()) {
            // Tables are no longer in the schema's root, so the call above did not notice a
            // missing one. Presence and kind are settled here because checkLanguage() takes the
            // section's object as given.
            const Value *object = member(*languages[i].root, table->path);
            if (!object || object->kind != Value::Kind::object)
                fail(languages[i].fileName + ": " + table->path + " is missing or not a section, as in the base");
            checkLanguage(schema, languages[i], i == 0, *table, *object);
            checkNumberedPlaceholders(languages.front(), languages[i], *table);
        }
    }

    Generator generator(schema, argv[1]);
    generator.writeSectionsHeader(languages.front().fileName);
    generator.writeSectionsSource(languages.front().fileName);
    for (size_t i = 0; i < languages.size(); ++i)
        generator.writeLanguage(languages[i], i == 0);
    if (!qmlDirectory.empty())
        generator.writeQmlTree(qmlDirectory, languages.front().fileName);
    // schema.tables() has the order in which the --table options were given, so the index finds
    // the matching directory.
    for (size_t i = 0; i < schema.tables().size(); ++i)
        generator.writeTable(tableDirectories[i], *schema.tables()[i], languages);
    return 0;
}
