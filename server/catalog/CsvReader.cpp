/*
 * Splits CSV text into records one Next call at a time, keeping only a position and line counters
 * over the caller's text. Next handles unquoted fields and record ends itself and hands quoted
 * fields to ReadQuoted. Every error goes through Fail, which stores it so that each later Next
 * returns false.
 */
#include "CsvReader.h"

TCsvReader::TCsvReader(std::string_view text) : text_(text)
{
    if (text_.substr(0, 3) == "\xef\xbb\xbf")
        pos_ = 3;
}

bool TCsvReader::Fail(const char* what)
{
    error_ = what;
    // The error reports the line reached so far, not the line where the record starts.
    recordLine_ = line_;
    return false;
}

bool TCsvReader::ReadQuoted(std::string& field)
{
    ++pos_; // the opening quote
    while (true) {
        const auto end = text_.find('"', pos_);
        if (end == std::string_view::npos)
            return Fail("a quoted field is not closed");
        // Line breaks inside a quoted field are still counted, so later records report their true
        // line.
        for (std::size_t i = pos_; i < end; ++i)
            line_ += text_[i] == '\n';
        field.append(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        // A doubled quote is one literal quote and the field goes on, so "a""b" reads as a"b.
        if (pos_ < text_.size() && text_[pos_] == '"') {
            field += '"';
            ++pos_;
            continue;
        }
        return true;
    }
}

bool TCsvReader::Next(std::vector<std::string>& fields)
{
    fields.clear();
    if (!error_.empty())
        return false;
    // Empty lines between records are passed over.
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_.substr(pos_, 2) == "\r\n")) {
        pos_ += text_[pos_] == '\n' ? 1 : 2;
        ++line_;
    }
    if (pos_ >= text_.size())
        return false;
    recordLine_ = line_;
    const std::size_t startLine = line_;
    while (true) {
        std::string field;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            if (!ReadQuoted(field))
                return false;
        } else {
            const auto end = text_.find_first_of(",\r\n\"", pos_);
            const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
            field.assign(text_.substr(pos_, stop - pos_));
            pos_ = stop;
            if (pos_ < text_.size() && text_[pos_] == '"')
                return Fail("a quote inside a field that is not quoted");
        }
        fields.push_back(std::move(field));
        // Text that ends right after a comma gives a last empty field: "a," reads as "a" and "".
        if (pos_ >= text_.size())
            break;
        const char c = text_[pos_];
        if (c == ',') {
            ++pos_;
            continue;
        }
        if (c == '\n' || text_.substr(pos_, 2) == "\r\n") {
            pos_ += c == '\n' ? 1 : 2;
            ++line_;
            break;
        }
        return Fail(c == '\r' ? "a CR that does not end a line" : "text after a closing quote");
    }
    // A record whose quoted field spans several lines reports the line it began on.
    recordLine_ = startLine;
    return true;
}
