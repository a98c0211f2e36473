/*
 * Parses the simulator's text description into a TSimDescription. ParseSimDescription splits the
 * text into numbered lines and cuts off '#' comments. Expand unrolls nested repeat blocks and
 * replaces each {expression} through TExpression. TParser then takes each expanded line and uses
 * the current [section] to fill in identity, layout, passwords, selectors, menu lines and
 * parameters, log texts, macros, value lists and regions. Some values depend on text further down:
 * '@CODE' menu references, and PARAM=VALUE entries whose parameter format may be defined later.
 * These are recorded during the pass and settled afterwards by ResolveValues, Finish and Apply, in
 * that order.
 */
#include "sim/SimDescription.h"

#include "base/TextTrim.h"
#include "protocol/TextCodec.h"
#include "protocol/ValueFormat.h"
#include "sim/SimValues.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

namespace tvx {
namespace {

// The number is the 1-based line in the source text. Expand copies it onto every line it produces,
// so an error inside a repeated body still names the line the user wrote.
struct TLine {
    std::string text;
    int number = 0;
};

// Set when any part of the token was inside quotes. A quoted "end" or "repeat" is then plain text
// and not a keyword, and Menu uses it to require the trailing quoted display text.
struct TToken {
    std::string text;
    bool quoted = false;
};

// Cuts a comment ('#' outside quotes) off a line.
std::string StripComment(std::string_view s) {
    // Each '"' flips the state with no escape handling, so a '#' between an even number of quotes
    // counts as a comment start; "a \"#\" b # c" keeps everything before the second '#'.
    bool inQuote = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') inQuote = !inQuote;
        if (s[i] == '#' && !inQuote) return std::string(s.substr(0, i));
    }
    return std::string(s);
}

// Splits on blanks, but quotes may sit inside a token and join across blanks: ab"c d"e yields one
// quoted token "abc de". An empty pair "" yields an empty quoted token. On an unterminated quote,
// tokens keeps whatever was pushed before it.
bool Tokenise(std::string_view s, std::vector<TToken>& tokens, std::string& error) {
    tokens.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        if (i >= s.size()) break;
        TToken token;
        while (i < s.size() && !IsBlank(s[i])) {
            if (s[i] == '"') {
                token.quoted = true;
                ++i;
                while (i < s.size() && s[i] != '"') {
                    // Inside quotes a backslash takes the next character literally, so \" puts a
                    // quote into the text without closing it. A backslash as the very last
                    // character is kept as itself.
                    if (s[i] == '\\' && i + 1 < s.size()) ++i;
                    token.text += s[i++];
                }
                if (i >= s.size()) {
                    error = "unterminated quote";
                    return false;
                }
                ++i;
            } else {
                token.text += s[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// ---- expressions -------------------------------------------------------

class TExpression {
public:
    // Recursive-descent evaluator over long integers. Sum handles + and -, Product handles *, /
    // and %, and Factor handles unary minus, parentheses, decimal literals and variable names.
    // Each level is left-associative, so "2+3*4" gives 14 and "8-2-1" gives 5.
    TExpression(std::string_view text, const std::map<std::string, long>& vars) : m_text(text), m_vars(vars) {}
    // Succeeds only when the whole text is consumed after optional trailing blanks, so "3 4" fails
    // even though "3" parses.
    bool Evaluate(long& value) {
        if (!Sum(value)) return false;
        Skip();
        return m_pos == m_text.size();
    }

private:
    void Skip() {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }
    bool Sum(long& v) {
        if (!Product(v)) return false;
        for (;;) {
            Skip();
            if (m_pos >= m_text.size() || (m_text[m_pos] != '+' && m_text[m_pos] != '-')) return true;
            const char op = m_text[m_pos++];
            long r = 0;
            if (!Product(r)) return false;
            v = op == '+' ? v + r : v - r;
        }
    }
    bool Product(long& v) {
        if (!Factor(v)) return false;
        for (;;) {
            Skip();
            if (m_pos >= m_text.size() || (m_text[m_pos] != '*' && m_text[m_pos] != '/' && m_text[m_pos] != '%'))
                return true;
            const char op = m_text[m_pos++];
            long r = 0;
            if (!Factor(r)) return false;
            if (op == '*') {
                v *= r;
            } else {
                // A zero divisor fails the whole expression rather than dividing. Division and
                // modulo truncate toward zero as in C++, so "-7/2" gives -3 and "-7%3" gives -1.
                if (r == 0) return false;
                v = op == '/' ? v / r : v % r;
            }
        }
    }
    bool Factor(long& v) {
        Skip();
        if (m_pos >= m_text.size()) return false;
        const char c = m_text[m_pos];
        // Unary minus recurses into Factor, so "--5" gives 5 and "-(2+1)" gives -3.
        if (c == '-') {
            ++m_pos;
            if (!Factor(v)) return false;
            v = -v;
            return true;
        }
        if (c == '(') {
            ++m_pos;
            if (!Sum(v)) return false;
            Skip();
            if (m_pos >= m_text.size() || m_text[m_pos] != ')') return false;
            ++m_pos;
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            v = 0;
            while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                v = v * 10 + (m_text[m_pos++] - '0');
                // The cap is checked after each digit, so a literal longer than ten digits fails
                // before the long can overflow.
                if (v > 1000000000L) return false;
            }
            return true;
        }
        // A name starts with a letter and continues over letters and digits. A name not present in
        // vars fails the expression, so only repeat variables currently in scope can be used.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::string name;
            while (m_pos < m_text.size() && std::isalnum(static_cast<unsigned char>(m_text[m_pos])))
                name += m_text[m_pos++];
            const auto it = m_vars.find(name);
            if (it == m_vars.end()) return false;
            v = it->second;
            return true;
        }
        return false;
    }

    std::string_view m_text;
    const std::map<std::string, long>& m_vars;
    std::size_t m_pos = 0;
};

// Replaces each {expression} with its decimal value: with i = 3, "P{i*2}" becomes "P6". Text
// outside braces is copied unchanged, including a lone '}'. Braces do not nest, because the first
// '}' after '{' ends the expression.
bool Substitute(const std::string& text, const std::map<std::string, long>& vars, std::string& out,
                std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            out += text[i++];
            continue;
        }
        const std::size_t close = text.find('}', i);
        if (close == std::string::npos) {
            error = "missing '}'";
            return false;
        }
        long v = 0;
        if (!EvaluateSimExpression(std::string_view(text).substr(i + 1, close - i - 1), vars, v)) {
            error = "bad expression '" + text.substr(i + 1, close - i - 1) + "'";
            return false;
        }
        out += std::to_string(v);
        i = close + 1;
    }
    return true;
}

// Limit on the total number of lines in the expanded output. It is checked after each pass of a
// repeat body and counts lines produced before the block as well.
constexpr long kMaxExpandedLines = 20000;

// Expands "repeat VAR FROM TO" ... "end" blocks (nested) into plain lines.
bool Expand(const std::vector<TLine>& in, std::size_t& pos, std::map<std::string, long>& vars,
            std::vector<TLine>& out, bool inBlock, std::string& error) {
    // Walks lines from pos. Inside a block (inBlock) it returns at the matching 'end' with pos
    // just past it. At top level it must reach the end of the input without meeting an 'end'.
    while (pos < in.size()) {
        const TLine& line = in[pos];
        std::vector<TToken> tokens;
        std::string dummy;
        // Errors from tokenising are ignored here. TParser::Line tokenises the expanded line again
        // and reports them with the line number.
        Tokenise(line.text, tokens, dummy);
        if (!tokens.empty() && !tokens[0].quoted && tokens[0].text == "end") {
            if (!inBlock) {
                error = "line " + std::to_string(line.number) + ": 'end' without 'repeat'";
                return false;
            }
            ++pos;
            return true;
        }
        if (!tokens.empty() && !tokens[0].quoted && tokens[0].text == "repeat") {
            long from = 0;
            long to = 0;
            // FROM and TO are expressions and may use variables of enclosing repeats. "repeat i 1
            // 3" expands the body three times with i set to 1, 2 and 3.
            if (tokens.size() != 4 || !EvaluateSimExpression(tokens[2].text, vars, from) ||
                !EvaluateSimExpression(tokens[3].text, vars, to) || tokens[1].text.empty() ||
                !std::isalpha(static_cast<unsigned char>(tokens[1].text[0]))) {
                error = "line " + std::to_string(line.number) + ": expected 'repeat NAME FROM TO'";
                return false;
            }
            const std::size_t bodyStart = pos + 1;
            std::size_t bodyEnd = bodyStart;
            const std::string var = tokens[1].text;
            // A plain flag and value: GCC's optimiser misreads an optional here.
            const bool hadSaved = vars.find(var) != vars.end();
            const long saved = hadSaved ? vars[var] : 0;
            // With FROM greater than TO the body is still substituted once, with the variable set
            // to FROM, so its errors are reported and its 'end' is found. The lines land in
            // scratch and are discarded.
            if (from > to) {
                // Still walk the body once to find its end; its lines are dropped.
                std::vector<TLine> scratch;
                vars[var] = from;
                std::size_t p = bodyStart;
                if (!Expand(in, p, vars, scratch, true, error)) return false;
                bodyEnd = p;
            }
            // Each pass re-expands the body from bodyStart with the new value. Every pass stops at
            // the same 'end', so bodyEnd is the same each time.
            for (long v = from; v <= to; ++v) {
                vars[var] = v;
                std::size_t p = bodyStart;
                if (!Expand(in, p, vars, out, true, error)) return false;
                bodyEnd = p;
                if (static_cast<long>(out.size()) > kMaxExpandedLines) {
                    error = "line " + std::to_string(line.number) + ": repeat expands to too many lines";
                    return false;
                }
            }
            // Restores an outer variable of the same name, or removes the loop variable, so it
            // cannot be used after its 'end'.
            if (hadSaved) vars[var] = saved; else vars.erase(var);
            pos = bodyEnd;
            continue;
        }
        TLine expanded;
        expanded.number = line.number;
        std::string subError;
        if (!Substitute(line.text, vars, expanded.text, subError)) {
            error = "line " + std::to_string(line.number) + ": " + subError;
            return false;
        }
        out.push_back(std::move(expanded));
        ++pos;
    }
    // Input ran out while a repeat was still open.
    if (inBlock) {
        error = "'repeat' without 'end'";
        return false;
    }
    return true;
}

// ---- numbers ----------------------------------------------------------

bool ParseLong(std::string_view s, long& v) {
    // Accepts an optional leading '-' followed by decimal digits or by 0x/0X and hex digits. The
    // size test needs at least one digit after "0x", so "0x" alone falls to base 10 and fails on
    // 'x'. "-0x10" gives -16.
    if (s.empty()) return false;
    bool negative = false;
    std::size_t i = 0;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    int base = 10;
    if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    v = 0;
    for (; i < s.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        int d = 0;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        v = v * base + d;
        // Magnitudes above 0x7FFFFFFF fail. The test runs after every digit, so the accumulator
        // stays in range.
        if (v > 0x7FFFFFFFL) return false;
    }
    if (negative) v = -v;
    return true;
}

// Any value outside 0 to 0xFFFF fails, including negatives. "-0" parses as 0 and is accepted.
bool ParseWord(std::string_view s, std::uint16_t& w) {
    long v = 0;
    if (!ParseLong(s, v) || v < 0 || v > 0xFFFF) return false;
    w = static_cast<std::uint16_t>(v);
    return true;
}

// A decimal number scaled by 10^decimals ("7.5" with 2 gives 750).
bool ParseScaled(std::string_view s, int decimals, long& v) {
    // Without a point the integer is scaled by repeated multiplication, so "7" with 2 decimals
    // gives 700.
    if (s.find('.') == std::string_view::npos) {
        if (!ParseLong(s, v)) return false;
        for (int i = 0; i < decimals; ++i) v *= 10;
        return true;
    }
    std::string text(s);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return false;
    // With a point, strtod reads the text and lround rounds half away from zero: "0.25" with 1
    // decimal gives 2.5, which becomes 3.
    v = std::lround(d * std::pow(10.0, decimals));
    return true;
}

// A value in the parameter's own units, stored as the converter's raw word.
bool ParseParamValue(const std::string& s, unsigned format, std::uint16_t& raw) {
    // A 0x literal is taken as the raw word as written, bypassing the parameter's format and
    // scaling.
    if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) return ParseWord(s, raw);
    std::optional<std::uint16_t> word;
    // Formats with two ranges are converted from a double by simvalue::WordOf. The others use a
    // number scaled to the format's decimals and valueformat::WordOfNumber. Either conversion may
    // return nothing, and that fails the parse.
    if (valueformat::HasTwoRanges(format)) {
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || *end != '\0') return false;
        word = simvalue::WordOf(format, d);
    } else {
        long v = 0;
        const int decimals = valueformat::Decimals(format);
        if (!ParseScaled(s, decimals, v)) return false;
        word = valueformat::WordOfNumber(format, {v, decimals});
    }
    if (!word) return false;
    raw = *word;
    return true;
}

// "1-5" or "7" into a list of numbers.
bool ParseRangeList(const std::vector<TToken>& tokens, std::size_t first, std::set<std::uint16_t>& out) {
    for (std::size_t i = first; i < tokens.size(); ++i) {
        std::stringstream parts(tokens[i].text);
        std::string part;
        while (std::getline(parts, part, ',')) {
            // Each token may hold comma-separated parts, and empty parts between commas are
            // skipped. A part starting with '-' leaves an empty left side, which fails.
            if (part.empty()) continue;
            const std::size_t dash = part.find('-');
            std::uint16_t a = 0;
            std::uint16_t b = 0;
            if (dash == std::string::npos) {
                if (!ParseWord(part, a)) return false;
                b = a;
            } else if (!ParseWord(part.substr(0, dash), a) || !ParseWord(part.substr(dash + 1), b) || b < a) {
                return false;
            }
            // The counter is unsigned and not uint16_t, so a range ending at 65535 still
            // terminates. Repeated numbers merge in the set.
            for (unsigned v = a; v <= b; ++v) out.insert(static_cast<std::uint16_t>(v));
        }
    }
    return true;
}

// ---- sections ---------------------------------------------------------

class TParser {
public:
    explicit TParser(TSimDescription& d) : m_d(d) {}

    // A header may name a section again, and later lines then add to it. Line dispatches on the
    // section name, and the final fallback only handles [regions], which is the one known name not
    // tested above it.
    bool Line(const TLine& line, std::string& error) {
        m_lineNo = line.number;
        const std::string text = Trim(line.text);
        if (text.empty()) return true;
        if (text.front() == '[') {
            if (text.back() != ']') return Fail("bad section header", error);
            m_section = text.substr(1, text.size() - 2);
            static const std::set<std::string> known{"identity", "layout", "passwords", "selectors", "menu", "events",
                                                     "errors", "macros", "values", "memories", "log", "regions"};
            if (!known.count(m_section)) return Fail("unknown section [" + m_section + "]", error);
            return true;
        }
        std::vector<TToken> t;
        std::string tokError;
        if (!Tokenise(text, t, tokError)) return Fail(tokError, error);
        // Any non-blank line before the first header fails. Blank or comment-only lines do not.
        if (m_section.empty()) return Fail("text before the first section", error);
        if (m_section == "identity") return Identity(t, error);
        if (m_section == "layout") return Layout(t, error);
        if (m_section == "passwords") return Passwords(t, error);
        if (m_section == "selectors") return Selectors(t, error);
        if (m_section == "menu") return Menu(t, error);
        if (m_section == "events") return LogText(t, m_d.events, error);
        if (m_section == "errors") return LogText(t, m_d.errors, error);
        if (m_section == "macros") return Macros(t, error);
        if (m_section == "values") return Values(t, error);
        if (m_section == "memories") return Memories(t, error);
        if (m_section == "log") return Log(t, error);
        return Regions(t, error);
    }

    // Checks that need the whole file: values of parameters defined later.
    bool Finish(std::string& error) {
        // A menu reference resolves to the line's position in m_d.menu, found by its packed code,
        // and not to any value. The recorded line number is restored first, so the error cites the
        // line where the reference was written.
        for (auto& [line, text, index] : m_pendingRefs) {
            std::uint16_t code = 0;
            if (!ParseMenuCode(text, code)) {
                m_lineNo = line;
                return Fail("bad menu reference '@" + text + "'", error);
            }
            bool found = false;
            for (std::size_t i = 0; i < m_d.menu.size(); ++i) {
                if (m_d.menu[i].code == code) {
                    *index = static_cast<std::uint16_t>(i);
                    found = true;
                    break;
                }
            }
            if (!found) {
                m_lineNo = line;
                return Fail("no menu line '" + text + "'", error);
            }
        }
        // Runs after the references are resolved. Each pending PARAM=VALUE text is parsed with the
        // format of the parameter it names, and a parameter that was never defined fails here.
        for (auto& [line, text, slot, paramIndex] : m_pendingValues) {
            const auto it = m_d.params.find(paramIndex);
            if (it == m_d.params.end()) {
                m_lineNo = line;
                return Fail("no parameter " + std::to_string(paramIndex), error);
            }
            if (!ParseParamValue(text, it->second.format, *slot)) {
                m_lineNo = line;
                return Fail("bad value '" + text + "' for parameter " + std::to_string(paramIndex), error);
            }
        }
        return true;
    }

private:
    // Every error is prefixed with "line N: " using m_lineNo. Callers that report deferred
    // problems set m_lineNo to the recorded line before calling this.
    bool Fail(const std::string& what, std::string& error) const {
        error = "line " + std::to_string(m_lineNo) + ": " + what;
        return false;
    }

    bool Identity(const std::vector<TToken>& t, std::string& error) {
        if (t.size() < 2) return Fail("expected 'key value'", error);
        const std::string& key = t[0].text;
        auto& id = m_d.identity;
        // Keys that take one number read only t[1]. Extra tokens after it are ignored.
        auto word = [&](std::uint16_t& w) { return ParseWord(t[1].text, w) ? true : Fail("bad number", error); };
        if (key == "type" || key == "option") {
            if (Utf8Length(t[1].text) > 8) return Fail(key + " is longer than 8 characters", error);
            (key == "type" ? id.typeName : id.option) = t[1].text;
            return true;
        }
        if (key == "power") {
            long v = 0;
            // Power is kept in hundredths: "7.5" gives 750 and "12" gives 1200.
            if (!ParseScaled(t[1].text, 2, v) || v < 0 || v > 0xFFFF) return Fail("bad power", error);
            id.power100 = static_cast<std::uint16_t>(v);
            return true;
        }
        if (key == "voltage") return word(id.voltage);
        if (key == "version") return word(id.version);
        if (key == "build") return word(id.build);
        if (key == "serial") return word(id.serial);
        if (key == "line") return word(id.line);
        if (key == "made") {
            const std::string& s = t[1].text;
            const std::size_t dash = s.find('-');
            long year = 0;
            long month = 0;
            if (dash == std::string::npos || !ParseLong(s.substr(0, dash), year) ||
                !ParseLong(s.substr(dash + 1), month) || year < 2000 || year > 2599 || month < 1 || month > 12)
                return Fail("expected 'made YYYY-MM'", error);
            // Packs the date as (year - 2000) * 100 + month. Year 2000 + N with month M becomes
            // N*100 + M, so the four-digit form reads back as YYMM.
            id.dateWord = static_cast<std::uint16_t>((year - 2000) * 100 + month);
            return true;
        }
        if (key == "board") {
            // Every word after "board" is appended. A second board line adds more words and does
            // not replace the first ones.
            for (std::size_t i = 1; i < t.size(); ++i) {
                std::uint16_t w = 0;
                if (!ParseWord(t[i].text, w)) return Fail("bad board word", error);
                id.board.push_back(w);
            }
            return true;
        }
        return Fail("unknown identity key '" + key + "'", error);
    }

    bool Layout(const std::vector<TToken>& t, std::string& error) {
        // Exactly one value per key. For "reasons", any nonzero word turns reasons on.
        if (t.size() != 2) return Fail("expected 'key value'", error);
        std::uint16_t w = 0;
        if (!ParseWord(t[1].text, w)) return Fail("bad number", error);
        const std::string& key = t[0].text;
        if (key == "tables") m_d.layout.tableAreaStart = w;
        else if (key == "identity") m_d.layout.identityStart = w;
        else if (key == "ram") m_d.layout.ramStart = w;
        else if (key == "status") m_d.layout.statusAddress = w;
        else if (key == "reasons") m_d.layout.reportReasons = w != 0;
        else if (key == "paramtable") m_d.layout.paramTableEntries = w;
        else return Fail("unknown layout key '" + key + "'", error);
        return true;
    }

    bool Passwords(const std::vector<TToken>& t, std::string& error) {
        static const std::map<std::string, int> levels{{"user", 1}, {"installer", 2}, {"manufacturer", 3}};
        if (t.size() != 2 || !levels.count(t[0].text)) return Fail("expected 'user|installer|manufacturer N'", error);
        std::uint16_t w = 0;
        if (!ParseWord(t[1].text, w) || w == 0) return Fail("bad password", error);
        // user, installer and manufacturer store into slots 1 to 3. Slot 0 is never set here. A
        // zero password is rejected.
        m_d.passwords[static_cast<std::size_t>(levels.at(t[0].text))] = w;
        return true;
    }

    bool Selectors(const std::vector<TToken>& t, std::string& error) {
        std::uint16_t g = 0;
        if (t.size() < 2 || !ParseWord(t[1].text, g) || g > 0x0FFF) return Fail("expected 'group N ...'", error);
        if (t[0].text == "group") {
            // operator[] creates the group before the checks. A group that already has options
            // means the number was used before.
            auto& group = m_d.selectors[g];
            if (!group.options.empty()) return Fail("group " + std::to_string(g) + " given twice", error);
            for (std::size_t i = 2; i < t.size(); ++i) {
                if (Utf8Length(t[i].text) > 8) return Fail("option text longer than 8 characters", error);
                group.options.push_back(t[i].text);
            }
            // A group needs 1 to 64 option texts, each at most 8 UTF-8 characters.
            if (group.options.empty() || group.options.size() > 64) return Fail("a group has 1 to 64 options", error);
            return true;
        }
        if (t[0].text == "off") {
            const auto it = m_d.selectors.find(g);
            if (it == m_d.selectors.end()) return Fail("'off' before its group", error);
            for (std::size_t i = 2; i < t.size(); ++i) {
                std::uint16_t o = 0;
                // Option numbers are positions in the group's option list, so a group with 4
                // options accepts 0 to 3 after "off".
                if (!ParseWord(t[i].text, o) || o >= it->second.options.size()) return Fail("bad option number", error);
                it->second.unavailable.insert(o);
            }
            return true;
        }
        return Fail("expected 'group' or 'off'", error);
    }

    bool Menu(const std::vector<TToken>& t, std::string& error) {
        // Line form: CODE PARAM, optional key=value or flag tokens, and a quoted display text as
        // the last token. PARAM "-" makes a heading with no parameter.
        if (t.size() < 3 || !t.back().quoted) return Fail("expected 'CODE PARAM [key=value ...] \"text\"'", error);
        TSimMenuLine line;
        line.sourceLine = m_lineNo;
        if (!ParseMenuCode(t[0].text, line.code)) return Fail("bad menu code '" + t[0].text + "'", error);
        line.text = t.back().text;
        if (Utf8Length(line.text) > 16) return Fail("menu text longer than 16 characters", error);
        // Codes are compared after packing, so "2-0" and "2" clash, since missing parts count as
        // zero.
        for (const auto& l : m_d.menu)
            if (l.code == line.code) return Fail("menu code " + t[0].text + " given twice", error);
        TSimParam p;
        p.sourceLine = m_lineNo;
        const bool heading = t[1].text == "-";
        if (!heading) {
            if (!ParseWord(t[1].text, p.index) || p.index == 0 || p.index > 1023)
                return Fail("parameter index must be 1 to 1023", error);
            if (m_d.params.count(p.index)) return Fail("parameter " + t[1].text + " given twice", error);
            line.param = p.index;
        }
        std::map<std::string, std::string> keys;
        std::set<std::string> flags;
        // Every token between PARAM and the text is either key=value or a bare flag. A repeated
        // key keeps its last value.
        for (std::size_t i = 2; i + 1 < t.size(); ++i) {
            const std::size_t eq = t[i].text.find('=');
            if (eq == std::string::npos) flags.insert(t[i].text);
            else keys[t[i].text.substr(0, eq)] = t[i].text.substr(eq + 1);
        }
        if (keys.count("macros")) {
            std::vector<TToken> list{{keys["macros"], false}};
            std::set<std::uint16_t> ms;
            if (!ParseRangeList(list, 0, ms)) return Fail("bad macro list", error);
            for (const auto m : ms) {
                if (m < 1 || m > 6) return Fail("built-in macros are 1 to 6", error);
                // Macro numbers 1 to 6 become bits 0 to 5: "macros=1,3" gives 0b101 = 5.
                line.macros = static_cast<std::uint16_t>(line.macros | (1u << (m - 1)));
            }
            keys.erase("macros");
        }
        if (heading) {
            if (!keys.empty() || !flags.empty()) return Fail("a heading takes no parameter keys", error);
            m_d.menu.push_back(line);
            return true;
        }
        for (const auto& f : flags) {
            if (f == "run") p.runLock = true;
            else return Fail("unknown flag '" + f + "'", error);
        }
        if (keys.count("group")) {
            if (!ParseWord(keys["group"], p.group) || p.group > 0x0FFF) return Fail("bad selector group", error);
            // The group must already be defined, so [selectors] lines have to come before the menu
            // lines that use them.
            if (!m_d.selectors.count(p.group)) return Fail("selector group not defined (yet)", error);
            p.format = valueformat::SelectorFormat(p.group);
            keys.erase("group");
        } else if (keys.count("fmt")) {
            std::uint16_t f = 0;
            if (!ParseWord(keys["fmt"], f) || !simvalue::IsDescribable(f))
                return Fail("unsupported format", error);
            p.format = f;
            keys.erase("fmt");
        } else {
            return Fail("a parameter needs fmt= or group=", error);
        }
        if (keys.count("unit")) {
            if (valueformat::IsSelector(p.format)) return Fail("a selector has no unit", error);
            p.unit = keys["unit"];
            if (Utf8Length(p.unit) > 4) return Fail("unit longer than 4 characters", error);
            keys.erase("unit");
        }
        if (keys.count("level")) {
            std::uint16_t l = 0;
            if (!ParseWord(keys["level"], l) || l > 3) return Fail("level is 0 to 3", error);
            p.level = l;
            keys.erase("level");
        }
        if (keys.count("live")) {
            if (!simvalue::LiveByName(keys["live"]))
                return Fail("unknown live value '" + keys["live"] + "'", error);
            p.live = keys["live"];
            keys.erase("live");
        }
        if (valueformat::IsText(p.format)) {
            p.textDefault = keys.count("def") ? keys["def"] : "";
            const std::size_t cap = valueformat::TextLength(p.format);
            // The default's length is measured in CP1250 bytes, so it must fit the format's text
            // length after conversion from UTF-8.
            if (Utf8ToCp1250(p.textDefault).size() > cap) return Fail("text default too long", error);
            keys.erase("def");
            if (keys.count("min") || keys.count("max")) return Fail("a text parameter has no limits", error);
        } else {
            for (const char* k : {"def", "min", "max"}) {
                if (!keys.count(k)) {
                    // A selector needs only def. Missing min keeps the parameter's initial min,
                    // and missing max is filled in from the group's size further down.
                    if (valueformat::IsSelector(p.format) && std::string(k) != "def")
                        continue; // selector range defaults to all options
                    return Fail(std::string("missing ") + k + "=", error);
                }
            }
            std::uint16_t* slots[] = {&p.defaultValue, &p.min, &p.max};
            const char* names[] = {"def", "min", "max"};
            for (int i = 0; i < 3; ++i) {
                if (!keys.count(names[i])) continue;
                const std::string v = keys[names[i]];
                // "@CODE" defers the value. The slot is allocated separately and written to the
                // parameter by Apply once Finish has found the menu line. Apply uses the parameter
                // index, because p is copied into m_d.params below.
                if (!v.empty() && v[0] == '@') {
                    // Menu references are resolved when the whole menu is known.
                    m_refSlots.push_back(std::make_unique<std::uint16_t>(0));
                    m_pendingRefs.push_back({m_lineNo, v.substr(1), m_refSlots.back().get()});
                    m_refTargets.push_back({p.index, i, m_refSlots.back().get()});
                } else if (!ParseParamValue(v, p.format, *slots[i])) {
                    return Fail(std::string("bad ") + names[i] + " value '" + v + "'", error);
                }
                keys.erase(names[i]);
            }
            if (valueformat::IsSelector(p.format)) {
                const auto& g = m_d.selectors.at(p.group);
                bool hasMax = false;
                // The tokens are scanned again because the max key has already been erased from
                // keys. Without max, a selector group of 5 options gets max = 4.
                for (std::size_t i = 2; i + 1 < t.size(); ++i)
                    if (t[i].text.rfind("max=", 0) == 0) hasMax = true;
                if (!hasMax) p.max = static_cast<std::uint16_t>(g.options.size() - 1);
                if (p.max >= g.options.size() || p.min > p.max) return Fail("selector range outside its group", error);
            }
        }
        // Every known key has been erased by now, so any key left is unknown. The map order makes
        // the error name the alphabetically first one.
        if (!keys.empty()) return Fail("unknown key '" + keys.begin()->first + "'", error);
        m_d.params[p.index] = p;
        m_d.menu.push_back(line);
        return true;
    }

    bool LogText(const std::vector<TToken>& t, std::map<std::uint16_t, TSimLogText>& table, std::string& error) {
        std::uint16_t code = 0;
        if (t.size() < 2 || !ParseWord(t[0].text, code) || code > 1023) return Fail("expected 'CODE \"text\"'", error);
        TSimLogText entry;
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i].quoted) {
                entry.text = t[i].text;
            } else if (t[i].text.rfind("flags=", 0) == 0) {
                // Only bits 11 to 15 may be set: flags=0x8000 passes, flags=1 fails.
                if (!ParseWord(t[i].text.substr(6), entry.flags) || (entry.flags & 0x07FF))
                    return Fail("flags use only bits 11 to 15", error);
            } else {
                return Fail("unexpected '" + t[i].text + "'", error);
            }
        }
        if (table.count(code)) return Fail("code given twice", error);
        table[code] = entry;
        return true;
    }

    bool Macros(const std::vector<TToken>& t, std::string& error) {
        if (t.size() < 2 || (t[0].text != "user1" && t[0].text != "user2")) return Fail("expected 'user1|user2 LIST'", error);
        // user1 fills set 0 and user2 fills set 1. Repeated lines add to the same set.
        auto& set = m_d.userMacros[t[0].text == "user1" ? 0 : 1];
        if (!ParseRangeList(t, 1, set)) return Fail("bad parameter list", error);
        for (const auto p : set)
            if (p > 671) return Fail("a user macro holds parameters 0 to 671", error);
        return true;
    }

    bool ValueList(const std::vector<TToken>& t, std::size_t first,
                   std::vector<std::pair<std::uint16_t, std::uint16_t>>& out, std::string& error) {
        for (std::size_t i = first; i < t.size(); ++i) {
            const std::size_t eq = t[i].text.find('=');
            std::uint16_t p = 0;
            if (eq == std::string::npos || !ParseWord(t[i].text.substr(0, eq), p)) return Fail("expected 'PARAM=VALUE'", error);
            out.push_back({p, 0});
            // Each value is stored as 0 for now. Its text is parsed later, once every parameter's
            // format is known. The list's address is recorded in the same order, so ResolveValues
            // can match each pending value to its entry.
            m_pendingValues.push_back({m_lineNo, t[i].text.substr(eq + 1), nullptr, p});
            m_valueTargets.push_back(&out);
        }
        return true;
    }

    bool Values(const std::vector<TToken>& t, std::string& error) { return ValueList(t, 0, m_d.initialValues, error); }

    bool Memories(const std::vector<TToken>& t, std::string& error) {
        std::uint16_t n = 0;
        if (t.size() < 2 || !ParseWord(t[0].text, n) || n < 1 || n > 3 ||
            (t[1].text != "defaults" && t[1].text != "current"))
            return Fail("expected 'N defaults|current [PARAM=VALUE ...]'", error);
        // Memories are numbered 1 to 3 in the file and stored at 0 to 2. "current" sets
        // fromCurrent; "defaults" clears it.
        auto& m = m_d.memories[n - 1u];
        m.fromCurrent = t[1].text == "current";
        return ValueList(t, 2, m.values, error);
    }

    bool Log(const std::vector<TToken>& t, std::string& error) {
        std::uint16_t v = 0;
        if (t.size() != 2 || !ParseWord(t[1].text, v)) return Fail("expected 'key N'", error);
        if (t[0].text == "events" || t[0].text == "errors") {
            // The events and errors keys are capped at 255 entries. Operating hours take any
            // 16-bit word.
            if (v > 255) return Fail("a log holds at most 255 entries", error);
            (t[0].text == "events" ? m_d.eventLogEntries : m_d.errorLogEntries) = v;
        } else if (t[0].text == "hours") {
            m_d.operatingHours = v;
        } else {
            return Fail("unknown log key", error);
        }
        return true;
    }

    bool Regions(const std::vector<TToken>& t, std::string& error) {
        std::uint16_t k = 0;
        if (t.size() < 3 || !ParseWord(t[0].text, k) || k < 11 || k > 16) return Fail("expected '11..16 text|words ...'", error);
        auto& r = m_d.regions[k];
        if (t[1].text == "words") {
            // "words" takes exactly one count of up to 4096. "text" appends every further token,
            // and repeated lines for the same region add more texts.
            if (t.size() != 3 || !ParseWord(t[2].text, r.generatedWords) || r.generatedWords > 4096)
                return Fail("expected 'K words N' (N up to 4096)", error);
            return true;
        }
        if (t[1].text == "text") {
            for (std::size_t i = 2; i < t.size(); ++i) r.texts.push_back(t[i].text);
            return true;
        }
        return Fail("expected 'text' or 'words'", error);
    }

public:
    // Writes resolved values to where they belong.
    void Apply() {
        // which is 0 for def, 1 for min and 2 for max, following the order of the slot arrays in
        // Menu.
        for (const auto& [param, which, slot] : m_refTargets) {
            auto& p = m_d.params[param];
            (which == 0 ? p.defaultValue : which == 1 ? p.min : p.max) = *slot;
        }
    }
    // Value lists keep their entries in order; fill them now that formats are known.
    bool ResolveValues(std::string& error) {
        // Parsing has ended, so no value vector grows any more and pointers into them stay valid.
        // The c-th pending value for a list is the c-th entry ValueList pushed into it, so a
        // per-list counter pairs them in order.
        std::map<const void*, std::size_t> cursor;
        for (std::size_t i = 0; i < m_pendingValues.size(); ++i) {
            auto* list = m_valueTargets[i];
            std::size_t& c = cursor[list];
            auto& [line, text, slot, paramIndex] = m_pendingValues[i];
            (*list)[c].second = 0;
            slot = &(*list)[c].second;
            ++c;
        }
        return Finish(error);
    }

private:
    TSimDescription& m_d;
    std::string m_section;
    int m_lineNo = 0;
    // Reference slots are held by unique_ptr so their addresses stay fixed while this vector
    // grows. m_pendingRefs and m_refTargets keep raw pointers to them.
    std::vector<std::unique_ptr<std::uint16_t>> m_refSlots;
    // Source line, the referenced menu code text without '@', and the slot that receives the menu
    // line's position.
    std::vector<std::tuple<int, std::string, std::uint16_t*>> m_pendingRefs;
    // Parameter index, which value (0 def, 1 min, 2 max) and the slot Apply copies from.
    std::vector<std::tuple<std::uint16_t, int, std::uint16_t*>> m_refTargets;
    // Source line, value text, the slot in its list (null until ResolveValues sets it) and the
    // parameter whose format parses the text.
    std::vector<std::tuple<int, std::string, std::uint16_t*, std::uint16_t>> m_pendingValues;
    // Parallel to m_pendingValues: entry i names the list that pending value i belongs to.
    std::vector<std::vector<std::pair<std::uint16_t, std::uint16_t>>*> m_valueTargets;
};

} // namespace

bool EvaluateSimExpression(std::string_view text, const std::map<std::string, long>& vars, long& value) {
    TExpression e(text, vars);
    return e.Evaluate(value);
}

bool ParseMenuCode(std::string_view text, std::uint16_t& code) {
    long parts[4] = {0, 0, 0, 0};
    // Up to four dash-separated parts with limits 15, 31, 15 and 7, packed into bits 12-15, 7-11,
    // 3-6 and 0-2. "2-5-1-3" gives 8192 + 640 + 8 + 3 = 8843. Missing trailing parts count as
    // zero.
    static constexpr long limits[4] = {15, 31, 15, 7};
    std::size_t n = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = text.find('-', start);
        const std::string_view part = text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        // An empty part from a doubled, leading or trailing dash fails, as does a fifth part.
        if (n >= 4 || part.empty() || part[0] == '-' || !ParseLong(part, parts[n]) || parts[n] < 0 || parts[n] > limits[n])
            return false;
        ++n;
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    // The first part must be 1 to 15, so every valid code has a nonzero top field. A code of 15
    // with all other parts zero is rejected as well.
    if (parts[0] == 0) return false;
    code = static_cast<std::uint16_t>((parts[0] << 12) | (parts[1] << 7) | (parts[2] << 3) | parts[3]);
    return code != 0xF000;
}

bool ParseSimDescription(std::string_view text, TSimDescription& out, std::string& error) {
    out = TSimDescription{};
    std::vector<TLine> raw;
    int number = 0;
    std::size_t pos = 0;
    // The <= makes text ending in a newline produce a final empty line, and empty text produce one
    // empty line. The loop stops once pos passes the end.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string line(text.substr(pos, nl - pos));
        // Strips a trailing CR, so CRLF text parses like LF text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comments are cut before expansion, so a '#' can never reach Substitute or the tokeniser.
        raw.push_back({StripComment(line), ++number});
        pos = nl + 1;
    }
    std::vector<TLine> lines;
    std::map<std::string, long> vars;
    std::size_t cursor = 0;
    if (!Expand(raw, cursor, vars, lines, false, error)) return false;
    TParser parser(out);
    for (const auto& line : lines)
        if (!parser.Line(line, error)) return false;
    // ResolveValues runs Finish, which settles menu references and then parsed values. Apply must
    // come after it, because it copies the resolved reference slots into the parameters.
    if (!parser.ResolveValues(error)) return false;
    parser.Apply();
    // A type name is the one identity key that is required. On any failure, out keeps whatever was
    // filled in before the error.
    if (out.identity.typeName.empty()) {
        error = "the [identity] section needs a type";
        return false;
    }
    return true;
}

bool LoadSimDescription(const std::string& path, TSimDescription& out, std::string& error) {
    // Opened in binary mode so the bytes reach the parser unchanged. The parser itself removes CRs
    // at line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    if (!ParseSimDescription(buffer.str(), out, error)) {
        // The path goes before the parser's "line N: ..." message, so the error names both the
        // file and the line.
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace tvx
