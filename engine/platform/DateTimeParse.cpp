// DateTime::TryParse: the handful of date forms the game stores and reads back.
#include <cctype>
#include <cstddef>

#include "engine/platform/DateTime.h"

namespace Engine {

namespace {

// Lower case, because MonthName folds the word it read before comparing; entry i is month i + 1.
constexpr const char* kMonths[] = {"january",   "february", "march",    "april",
                                   "may",       "june",     "july",     "august",
                                   "september", "october",  "november", "december"};

// A cursor that only moves forward. A failed read does not give back what it consumed, so ReadDate
// picks the form by peeking or by the separator after the first number, not by trying one form
// after another. It views the text without owning it.
class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}

    bool AtEnd() const { return _pos >= _text.size(); }
    // The '\0' at the end is no digit, letter or blank, so the reading loops stop there without an
    // end test of their own.
    char Peek() const { return AtEnd() ? '\0' : _text[_pos]; }
    bool PeekDigit() const { return std::isdigit(static_cast<unsigned char>(Peek())) != 0; }
    bool PeekLetter() const { return std::isalpha(static_cast<unsigned char>(Peek())) != 0; }

    bool Accept(char c) {
        if (Peek() != c) return false;
        ++_pos;
        return true;
    }

    // Skips blanks; true when there was at least one.
    bool SkipBlanks() {
        const std::size_t start = _pos;
        while (Peek() == ' ' || Peek() == '\t')
            ++_pos;
        return _pos > start;
    }

    // Reads minDigits to maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& value) {
        int digits = 0;
        value = 0;
        while (digits < maxDigits && PeekDigit()) {
            value = value * 10 + (Peek() - '0');
            ++_pos;
            ++digits;
        }
        // A digit left over fails the read: with limits 4 and 4, "20265" is refused instead of
        // giving 2026 and leaving the 5.
        return digits >= minDigits && !PeekDigit();
    }

    // Reads an English month name or its first three letters, in any case.
    bool MonthName(int& month) {
        const std::size_t start = _pos;
        while (PeekLetter())
            ++_pos;
        std::string word;
        for (char c : _text.substr(start, _pos - start))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (int i = 0; i < 12; ++i) {
            const std::string_view name = kMonths[i];
            // Only the full name or exactly three letters match: "Dec" gives 12, while "Sept" and
            // an empty word give nothing.
            if (word == name || (word.size() == 3 && name.substr(0, 3) == word)) {
                month = i + 1;
                return true;
            }
        }
        return false;
    }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool ReadTime(Reader& in, Parts& parts) {
    if (!in.Number(1, 2, parts.hour) || !in.Accept(':') || !in.Number(2, 2, parts.minute))
        return false;
    // Without a second colon the seconds keep their 0; with one, two digits must follow.
    if (in.Accept(':') && !in.Number(2, 2, parts.second)) return false;
    return true;
}

// After the date: nothing, or a separator and a time of day.
bool ReadOptionalTime(Reader& in, Parts& parts, bool allowT) {
    const bool blank = in.SkipBlanks();
    if (in.AtEnd()) return true;
    // 'T' counts only directly after the date. In "2026-12-22 T10:00" the blank is already the
    // separator, so ReadTime meets the 'T' and fails.
    if (!blank && !(allowT && in.Accept('T'))) return false;
    if (!ReadTime(in, parts)) return false;
    in.SkipBlanks();
    return in.AtEnd();
}

bool ReadDate(Reader& in, Parts& parts) {
    if (in.PeekLetter()) {  // December 22, 2026
        if (!in.MonthName(parts.month) || !in.SkipBlanks() || !in.Number(1, 2, parts.day))
            return false;
        // The comma is optional but the blank is not: "December 22 2026" is read, "December
        // 22,2026" is refused.
        in.Accept(',');
        return in.SkipBlanks() && in.Number(4, 4, parts.year) && ReadOptionalTime(in, parts, false);
    }
    int first = 0;
    if (!in.Number(1, 4, first)) return false;
    if (in.Accept('-')) {  // 2026-12-22
        parts.year = first;
        // The lower bound keeps a short first number from passing as a year, so "26-12-22" is
        // refused.
        return first >= 1000 && in.Number(1, 2, parts.month) && in.Accept('-') &&
               in.Number(1, 2, parts.day) && ReadOptionalTime(in, parts, true);
    }
    if (in.Accept('/')) {  // 12/22/2026
        // The month comes first, so "22/12/2026" gets month 22, which TryParse refuses.
        parts.month = first;
        return in.Number(1, 2, parts.day) && in.Accept('/') && in.Number(4, 4, parts.year) &&
               ReadOptionalTime(in, parts, false);
    }
    parts.day = first;  // 22 December 2026
    return first < 100 && in.SkipBlanks() && in.MonthName(parts.month) && in.SkipBlanks() &&
           in.Number(4, 4, parts.year) && ReadOptionalTime(in, parts, false);
}

}  // namespace

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    Reader in(text);
    in.SkipBlanks();
    Parts p;
    if (!ReadDate(in, p)) return std::nullopt;
    // DaysInMonth gives 0 for a month or year out of range, so the day test refuses those too. All
    // this comes before the constructor, which would log an error and give the earliest value
    // instead of failing.
    if (p.day < 1 || p.day > DaysInMonth(p.year, p.month) || p.hour > 23 || p.minute > 59 ||
        p.second > 59)
        return std::nullopt;
    return DateTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

}  // namespace Engine
