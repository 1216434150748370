/*
 * Rewrites JSON text with comments into one canonical layout, for a single text or a folder of
 * .json files. FormatContent parses into a tree of Node and Item, in which strings and keys keep
 * their quotes and escapes as written, then Write prints that tree with fresh indentation and line
 * breaks. Comments travel with the item they precede, or with the closing bracket. A syntax fault
 * is thrown as a ParseError, which FormatContent turns into an error result. FormatContentFolder
 * applies this to the files it finds and, only when asked to write, replaces those whose bytes
 * would change.
 */
#include "platform/assets/content_format.h"

#include "platform/assets/asset_database.h"
#include "platform/core/file_read.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace platform::content
{
namespace
{
// Item and Node refer to each other, so Item needs this name first.
struct Node;

/// A member of an object (with its key) or an element of an array (key empty), with the comments
/// that stood before it.
struct Item
{
    std::vector<std::string> Comments;
    std::string Key; ///< as written, quotes included
    std::unique_ptr<Node> Value;
};

struct Node
{
    enum class Kind
    {
        Scalar,
        // Kept apart from Scalar because a list made up only of numbers has its own layout rule in
        // Write.
        Number,
        Object,
        Array,
    };
    Kind Type = Kind::Scalar;
    std::string Text;                     ///< scalars and numbers, canonical
    std::vector<Item> Items;              ///< objects and arrays
    std::vector<std::string> EndComments; ///< comments before the closing bracket
};

// Thrown by Parser::Fail and caught in FormatContent.
struct ParseError
{
    std::string Message;
};

// Holds only a view, so the text must outlive the parser. _pos is the single piece of state and
// only moves forward.
class Parser
{
public:
    explicit Parser(std::string_view text) : _text(text) {}

    // Blank lines between comments and items are skipped without a record, so they do not reach
    // the output.
    std::vector<std::string> Comments()
    {
        std::vector<std::string> out;
        for (;;)
        {
            SkipSpace();
            if (Starts("//"))
            {
                const std::size_t end = _text.find('\n', _pos);
                std::string_view c = _text.substr(_pos, end == std::string_view::npos ? end : end - _pos);
                while (!c.empty() && (c.back() == ' ' || c.back() == '\t' || c.back() == '\r'))
                    c.remove_suffix(1);
                out.emplace_back(c);
                // The newline itself stays unread; the next SkipSpace takes it.
                _pos = end == std::string_view::npos ? _text.size() : end;
            }
            else if (Starts("/*"))
            {
                // The search starts past the two opening characters, so their star cannot also
                // count as the closing one.
                const std::size_t end = _text.find("*/", _pos + 2);
                if (end == std::string_view::npos)
                    Fail("a comment opened with /* is never closed");
                out.emplace_back(_text.substr(_pos, end + 2 - _pos));
                _pos = end + 2;
            }
            else
                return out;
        }
    }

    // Callers take any comments first: this skips only blanks, so a comment met here ends in the
    // "unexpected" failure.
    std::unique_ptr<Node> Value(int depth)
    {
        // HasComments, AlwaysOpen, OneLine and Write recurse over the same tree, so this bound
        // limits their stack use too. The root is depth 0, which makes 512 the deepest level
        // accepted.
        if (depth > 512)
            Fail("nested too deeply");
        SkipSpace();
        if (_pos >= _text.size())
            Fail("expected a value, found the end of the file");
        auto node = std::make_unique<Node>();
        const char c = _text[_pos];
        if (c == '{' || c == '[')
        {
            const bool object = c == '{';
            const char close = object ? '}' : ']';
            node->Type = object ? Node::Kind::Object : Node::Kind::Array;
            ++_pos;
            // In an empty container these have no item to belong to and become EndComments, which
            // later makes Write spread the brackets over several lines.
            std::vector<std::string> pending = Comments();
            if (Peek() == close)
            {
                ++_pos;
                node->EndComments = std::move(pending);
                return node;
            }
            for (;;)
            {
                Item item;
                item.Comments = std::move(pending);
                if (object)
                {
                    if (Peek() != '"')
                        Fail("expected a key in double quotes");
                    item.Key = String();
                    // Comments on either side of the colon join those before the key, so key,
                    // colon and the start of the value can be printed together.
                    Append(item.Comments, Comments());
                    if (Peek() != ':')
                        Fail("expected ':' after a key");
                    ++_pos;
                    Append(item.Comments, Comments());
                }
                item.Value = Value(depth + 1);
                node->Items.push_back(std::move(item));
                // A comment after a value goes before the next item, or before the closing bracket.
                pending = Comments();
                if (Peek() == ',')
                {
                    ++_pos;
                    Append(pending, Comments());
                    if (Peek() == close)
                        Fail("a comma before a closing bracket");
                    continue;
                }
                if (Peek() == close)
                {
                    ++_pos;
                    node->EndComments = std::move(pending);
                    break;
                }
                Fail(fmt::format("expected ',' or '{}'", close));
            }
            return node;
        }
        if (c == '"')
        {
            node->Text = String();
            return node;
        }
        // Only the front of the text is compared: "trueish" is taken as true here, and the
        // leftover "ish" then fails in the enclosing container or in End.
        for (std::string_view word : {"true", "false", "null"})
            if (Starts(word))
            {
                _pos += word.size();
                node->Text = std::string(word);
                return node;
            }
        if (c == '-' || (c >= '0' && c <= '9'))
        {
            node->Type = Node::Kind::Number;
            node->Text = Number();
            return node;
        }
        Fail(fmt::format("unexpected '{}'", c));
    }

    void End()
    {
        SkipSpace();
        if (_pos < _text.size())
            Fail("more text after the file's value");
    }

private:
    static void Append(std::vector<std::string>& to, std::vector<std::string> more)
    {
        to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }

    // The '\0' at the end of the text matches no bracket, comma, colon or quote, so each caller
    // reports its own failure without a separate end check.
    char Peek()
    {
        SkipSpace();
        return _pos < _text.size() ? _text[_pos] : '\0';
    }

    bool Starts(std::string_view s) const { return _text.substr(_pos, s.size()) == s; }

    void SkipSpace()
    {
        while (_pos < _text.size() &&
               (_text[_pos] == ' ' || _text[_pos] == '\t' || _text[_pos] == '\n' || _text[_pos] == '\r'))
            ++_pos;
    }

    std::string String()
    {
        const std::size_t start = _pos++;
        while (_pos < _text.size() && _text[_pos] != '"')
        {
            if (_text[_pos] == '\n')
                Fail("a string runs past the end of its line");
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. The step may land past the end, which the >= after the loop covers.
            _pos += _text[_pos] == '\\' ? 2 : 1;
        }
        if (_pos >= _text.size())
            Fail("a string is never closed");
        ++_pos;
        return std::string(_text.substr(start, _pos - start));
    }

    // Gathers every character that could belong to a number and lets strtod judge the whole. Plain
    // integers come back as written, which keeps digits a float would lose: 16777217 stays, where
    // a float gives 16777216. Text with a point or exponent goes through float, so 2.50 becomes
    // 2.5 and 1e3 becomes 1000.
    std::string Number()
    {
        const std::size_t start = _pos;
        bool fraction = false;
        if (_text[_pos] == '-')
            ++_pos;
        while (_pos < _text.size())
        {
            const char c = _text[_pos];
            if (c == '.' || c == 'e' || c == 'E' || c == '+' || (c == '-' && _pos > start))
                fraction = true;
            else if (c < '0' || c > '9')
                break;
            ++_pos;
        }
        const std::string written(_text.substr(start, _pos - start));
        char* end = nullptr;
        const double value = std::strtod(written.c_str(), &end);
        // strtod stops at the first character it cannot use, so 1.2.3 leaves end short of the text
        // and fails.
        if (end != written.c_str() + written.size() || written == "-")
            Fail("\"" + written + "\" is not a number");
        if (!fraction)
            return written;
        const float f = static_cast<float>(value);
        // A value past float range, such as 1e39, keeps its written form, since its float is
        // infinite and JSON has no text for that.
        if (!std::isfinite(f) || !std::isfinite(value))
            return written;
        return ShortestFloatText(value);
    }

    [[noreturn]] void Fail(std::string message) const
    {
        // Newlines are counted only on failure, so normal parsing carries no line counter.
        int line = 1;
        for (std::size_t i = 0; i < _pos && i < _text.size(); ++i)
            line += _text[i] == '\n';
        throw ParseError{fmt::format("line {}: {}", line, message)};
    }

    std::string_view _text;
    std::size_t _pos = 0;
};

// Looks only inside n. Comments in front of n itself sit in the parent's Item, and the parent
// prints them.
bool HasComments(const Node& n)
{
    if (!n.EndComments.empty())
        return true;
    for (const Item& i : n.Items)
        if (!i.Comments.empty() || HasComments(*i.Value))
            return true;
    return false;
}

bool AllNumbers(const Node& n)
{
    for (const Item& i : n.Items)
        if (i.Value->Type != Node::Kind::Number)
            return false;
    return true;
}

int ObjectElements(const Node& n)
{
    int count = 0;
    for (const Item& i : n.Items)
        count += i.Value->Type == Node::Kind::Object;
    return count;
}

// True for a node that must be spread out however short it is, and so for whatever contains one.
// [{"a": 1}] may stay on one line, while [{"a": 1}, {"b": 2}] may not. Keys are compared with
// their quotes because Key stores them that way.
bool AlwaysOpen(const Node& n)
{
    if (n.Type == Node::Kind::Object)
    {
        for (const Item& i : n.Items)
            if (i.Key == "\"children\"" || i.Key == "\"objects\"")
                return true;
    }
    if (n.Type == Node::Kind::Array && ObjectElements(n) >= 2)
        return true;
    for (const Item& i : n.Items)
        if (AlwaysOpen(*i.Value))
            return true;
    return false;
}

/// The node on one line; only called for nodes without comments.
std::string OneLine(const Node& n)
{
    if (n.Type == Node::Kind::Scalar || n.Type == Node::Kind::Number)
        return n.Text;
    const bool object = n.Type == Node::Kind::Object;
    if (n.Items.empty())
        return object ? "{}" : "[]";
    std::string s = object ? "{ " : "[";
    for (std::size_t i = 0; i < n.Items.size(); ++i)
    {
        if (i)
            s += ", ";
        if (object)
            s += n.Items[i].Key + ": ";
        s += OneLine(*n.Items[i].Value);
    }
    s += object ? " }" : "]";
    return s;
}

void Write(const Node& n, int indent, int used, int width, bool root, std::string& out);

// Each comment ends with a newline, so nothing can follow a line comment on its line. In a block
// comment only the first line gets the indentation; the rest keeps its text as written.
void WriteComments(const std::vector<std::string>& comments, int indent, std::string& out)
{
    for (const std::string& c : comments)
        out += std::string(static_cast<std::size_t>(indent), ' ') + c + "\n";
}

/// `used`: the columns already taken on this line (indentation, key) plus one for a following comma.
void Write(const Node& n, int indent, int used, int width, bool root, std::string& out)
{
    if (n.Type == Node::Kind::Scalar || n.Type == Node::Kind::Number)
    {
        out += n.Text;
        return;
    }
    const bool object = n.Type == Node::Kind::Object;
    const bool comments = HasComments(n);
    // A list of numbers stays on one line even past the width. Comments rule that out, because a
    // line comment would swallow whatever came after it.
    if (!comments && (n.Items.empty() || (n.Type == Node::Kind::Array && AllNumbers(n))))
    {
        out += OneLine(n);
        return;
    }
    // The root skips this test, so a file's top object is spread out even when it would fit.
    if (!comments && !root && !AlwaysOpen(n))
    {
        std::string line = OneLine(n);
        if (used + static_cast<int>(line.size()) <= width)
        {
            out += line;
            return;
        }
    }
    out += object ? "{\n" : "[\n";
    const int inner = indent + 2;
    for (std::size_t i = 0; i < n.Items.size(); ++i)
    {
        const Item& item = n.Items[i];
        WriteComments(item.Comments, inner, out);
        out += std::string(static_cast<std::size_t>(inner), ' ');
        // For the key "Range" at indent 2 this gives 2 + 1 + 7 + 2 = 12: eleven columns before the
        // value and one kept for a comma. With a width of 100 the value may then take 88.
        int taken = inner + 1;
        if (object)
        {
            out += item.Key + ": ";
            taken += static_cast<int>(item.Key.size()) + 2;
        }
        Write(*item.Value, inner, taken, width, false, out);
        out += i + 1 < n.Items.size() ? ",\n" : "\n";
    }
    WriteComments(n.EndComments, inner, out);
    // No newline here: the caller adds the comma or line end that follows.
    out += std::string(static_cast<std::size_t>(indent), ' ') + (object ? "}" : "]");
}
} // namespace

// Tries one significant digit, then two, and so on, until the text reads back as the same float.
// The float nearest 0.1 is not exactly 0.1, yet "0.1" reads back to it, so one digit is enough.
std::string ShortestFloatText(double value)
{
    const float f = static_cast<float>(value);
    if (f == 0.0f)
        return std::signbit(f) ? "-0" : "0";
    // Without this branch 1000 would already match at one digit and come out in exponent form.
    if (std::nearbyint(f) == f && std::fabs(f) < 1e15f)
        return fmt::format("{:.0f}", static_cast<double>(f));
    // Nine significant digits identify any finite float, so only NaN, which equals nothing,
    // reaches the return after the loop.
    for (int precision = 1; precision <= 9; ++precision)
    {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(f));
        if (std::strtof(buffer, nullptr) == f)
        {
            std::string s = buffer;
            // "%g" writes small magnitudes as 1e-05; positional text reads better where it stays short.
            const auto e = s.find('e');
            if (e != std::string::npos)
            {
                const int exponent = std::atoi(s.c_str() + e + 1);
                // For 1.5e-05 the digits are 15 and the exponent is -5, so four zeros go after the
                // point: 0.000015.
                if (exponent >= -6 && exponent < 0)
                {
                    std::string digits = s.substr(0, e);
                    const bool negative = digits[0] == '-';
                    if (negative)
                        digits.erase(0, 1);
                    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
                    s = std::string(negative ? "-" : "") + "0." +
                        std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
                }
                else
                {
                    // JSON wants no '+' and no leading zeros in the exponent; both read back the same.
                    std::string mantissa = s.substr(0, e);
                    // 1e+20 becomes 1e20, and 1e-07 becomes 1e-7.
                    s = mantissa + "e" + std::to_string(exponent);
                }
            }
            return s;
        }
    }
    return fmt::format("{:.9g}", static_cast<double>(f));
}

FormatResult FormatContent(std::string_view text, int width)
{
    FormatResult result;
    try
    {
        Parser parser(text);
        std::vector<std::string> header = parser.Comments();
        std::unique_ptr<Node> root = parser.Value(0);
        std::vector<std::string> footer = parser.Comments();
        parser.End();
        std::string out;
        WriteComments(header, 0, out);
        Write(*root, 0, 0, width, true, out);
        out += "\n";
        WriteComments(footer, 0, out);
        // Set only after the whole text has been parsed and printed, so a fault leaves no partial
        // output in the result.
        result.Ok = true;
        result.Text = std::move(out);
    }
    catch (const ParseError& e)
    {
        result.Error = e.Message;
    }
    return result;
}

// With write false this only reports; no file is touched. A fault in one file is recorded and the
// loop goes on to the next.
FolderFormatResult FormatContentFolder(const std::filesystem::path& root, bool write)
{
    FolderFormatResult result;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(it->path());
    // Files found before the walk failed are still processed below.
    if (ec)
        result.Errors.push_back(root.string() + ": " + ec.message());
    // Directory order is unspecified; sorting gives reports a stable order. The list is also
    // complete before the first write, so temporary files cannot turn up in the walk.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
    {
        const std::string name = file.lexically_relative(root).generic_string();
        // Uses the database's own limit for content files, 4 MiB.
        const FileRead text = ReadBoundedFile(file, AssetDatabase::ContentFile);
        if (!text.Ok())
        {
            result.Errors.push_back(name + ": " + text.Message);
            continue;
        }
        FormatResult formatted = FormatContent(text.Bytes);
        if (!formatted.Ok)
        {
            result.Errors.push_back(name + ": " + formatted.Error);
            continue;
        }
        // Compares raw bytes, so a file that differs only in CRLF line ends or blank lines also
        // counts as not canonical.
        if (formatted.Text == text.Bytes)
            continue;
        result.NotCanonical.push_back(name);
        if (!write)
            continue;
        // Beside the file, then over it: a full disk or a crash leaves the designer's file whole.
        std::filesystem::path temporary = file;
        // The added ending changes the extension, so a leftover temporary file is not picked up as
        // .json by a later run.
        temporary += ".formatting";
        bool written = false;
        {
            // Binary mode keeps "\n" as one byte on Windows. The enclosing block closes the stream
            // before the rename, which can fail there on an open file.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << formatted.Text;
            // Flushing here brings a failed buffered write to light before the original is
            // replaced.
            written = static_cast<bool>(out.flush());
        }
        std::error_code renamed;
        if (written)
            std::filesystem::rename(temporary, file, renamed);
        // When the write failed no rename was tried and renamed still says success, so both must
        // be tested.
        if (!written || renamed)
        {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            result.Errors.push_back(name + ": cannot be written");
        }
    }
    return result;
}

} // namespace platform::content
