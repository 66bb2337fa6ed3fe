#include "VRPC/ParamTree.h"

#include "VRPC/Thunk.h"

#include <boost/property_tree/info_parser.hpp>

#include <array>
#include <cctype>
#include <istream>
#include <sstream>
#include <streambuf>

namespace Kesto::VRPC {

namespace {

constexpr std::array<std::string_view, 9> kKindWords = {
    "(unknown)", "angle", "slider", "button", "startgroup",
    "endgroup",  "checkbox", "combobox", "color",
};

// Our trees are a root, its "param" nodes and their values: one level of braces.
constexpr int kMaxBraceDepth = 1;

// A read-only stream over text we do not own, so that a large text is not copied.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view text)
    {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// The same test for blanks as the INFO reader's, so that both see the same line starts.
bool isBlank(char c)
{
    const auto n = static_cast<unsigned char>(c);
    return n <= 127 && std::isspace(n) != 0;
}

// Walks the text with the INFO reader's own tokenising rules, without building anything,
// and throws for what we refuse to hand to the reader: a directive line, which the reader
// obeys (it opens the named file, even when reading from memory), and nesting deeper than
// our trees, which would recurse deeply in the tree's destructor and in the writer.
// On a syntax error the walk stops quietly: the reader fails on the same spot.
class TextGuard {
public:
    static void check(std::string_view text)
    {
        TextGuard guard;
        unsigned long lineNo = 0;
        size_t start = 0;
        while (start <= text.size()) {
            ++lineNo;
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            // The reader works on the line as a C string.
            line = line.substr(0, line.find('\0'));
            if (!guard.scanLine(line, lineNo))
                return;
            start = end + 1;
        }
    }

private:
    enum State { Key, Data, DataContinued };

    State state = Key;
    int depth = 0;

    static void fail(const char* reason, unsigned long lineNo)
    {
        throw boost::property_tree::info_parser_error(reason, "", lineNo);
    }

    static void skipBlanks(std::string_view line, size_t& pos)
    {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
    }

    static void skipWord(std::string_view line, size_t& pos)
    {
        while (pos < line.size() && !isBlank(line[pos]) && line[pos] != ';')
            ++pos;
    }

    // Skips a quoted string starting at pos; false when it is not closed on this line.
    static bool skipString(std::string_view line, size_t& pos)
    {
        bool escaped = false;
        for (++pos; pos < line.size(); ++pos) {
            if (!escaped && line[pos] == '"') {
                ++pos;
                return true;
            }
            escaped = !escaped && line[pos] == '\\';
        }
        return false;
    }

    // After a quoted value: a trailing backslash continues it on the next line.
    // Returns false on anything the reader rejects.
    bool afterQuotedData(std::string_view line, size_t& pos)
    {
        skipBlanks(line, pos);
        if (pos < line.size() && line[pos] == '\\') {
            ++pos;
            skipBlanks(line, pos);
            if (pos < line.size() && line[pos] != ';')
                return false;
            state = DataContinued;
        } else {
            state = Key;
        }
        return true;
    }

    void open(unsigned long lineNo)
    {
        if (++depth > kMaxBraceDepth)
            fail("nesting too deep", lineNo);
    }

    // False when the walk should stop because the reader will fail here.
    bool scanLine(std::string_view line, unsigned long lineNo)
    {
        size_t pos = 0;
        skipBlanks(line, pos);
        if (pos < line.size() && line[pos] == '#')
            fail("directive not allowed", lineNo);

        for (;;) {
            skipBlanks(line, pos);
            if (pos >= line.size() || line[pos] == ';') {
                if (state == Data)
                    state = Key;
                return true;
            }
            const char c = line[pos];
            switch (state) {
            case Key:
                if (c == '{') {
                    open(lineNo);
                    ++pos;
                } else if (c == '}') {
                    if (depth == 0)
                        return false;
                    --depth;
                    ++pos;
                } else {
                    if (c == '"') {
                        if (!skipString(line, pos))
                            return false;
                    } else {
                        skipWord(line, pos);
                    }
                    state = Data;
                }
                break;
            case Data:
                if (c == '{') {
                    open(lineNo);
                    ++pos;
                    state = Key;
                } else if (c == '}') {
                    if (depth == 0)
                        return false;
                    --depth;
                    ++pos;
                    state = Key;
                } else if (c == '"') {
                    if (!skipString(line, pos) || !afterQuotedData(line, pos))
                        return false;
                } else {
                    skipWord(line, pos);
                    state = Key;
                }
                break;
            case DataContinued:
                if (c != '"' || !skipString(line, pos) || !afterQuotedData(line, pos))
                    return false;
                break;
            }
        }
    }
};

} // namespace

ParamKind param_kind_from_word(std::string_view word)
{
    for (size_t kind = Kind_Angle; kind < kKindWords.size(); ++kind) {
        if (kKindWords[kind] == word)
            return static_cast<ParamKind>(kind);
    }
    return Kind_None;
}

ParamKind param_kind_of(const ParamTree& param)
{
    const auto word = param.get_optional<std::string>(kKeyType);
    return word ? param_kind_from_word(*word) : Kind_None;
}

std::string_view param_kind_word(int32_t kind)
{
    if (kind <= Kind_None || kind >= static_cast<int32_t>(kKindWords.size()))
        return kKindWords[Kind_None];
    return kKindWords[static_cast<size_t>(kind)];
}

std::string serialize(const ParamTree& tree)
{
    try {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        boost::property_tree::write_info(
            stream, tree, boost::property_tree::info_writer_make_settings(' ', 4));
        return stream.str();
    } catch (const boost::property_tree::ptree_error& e) {
        thunkError("serialize : ptree_error caught, %s ", e.what());
        return {};
    }
}

ParamTree deserialize(std::string_view text)
{
    try {
        TextGuard::check(text);
        ViewBuffer buffer(text);
        std::istream stream(&buffer);
        stream.imbue(std::locale::classic());
        ParamTree tree;
        boost::property_tree::read_info(stream, tree);
        return tree;
    } catch (const boost::property_tree::ptree_error& e) {
        thunkError("deserialize : ptree_error caught, %s ", e.what());
        return {};
    }
}

} // namespace Kesto::VRPC
