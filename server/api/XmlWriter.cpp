/*
 * Builds a reply in one string. Open writes a start tag and pushes the name onto open_, and Close
 * pops the newest name and writes its end tag. Element writes a whole element without touching
 * that stack, so Finish can end the document by closing whatever is still open, newest first.
 */
#include "XmlWriter.h"

#include "Markup.h"

TXmlWriter::TXmlWriter(std::string_view root, std::size_t reserve)
{
    out_.reserve(reserve);
    out_ = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    Open(root);
}

void TXmlWriter::Open(std::string_view name)
{
    out_ += '<';
    out_ += name;
    out_ += '>';
    open_.emplace_back(name);
}

void TXmlWriter::Close()
{
    // Close with nothing open does nothing, so an extra Close cannot corrupt the stack.
    if (open_.empty())
        return;
    out_ += "</";
    out_ += open_.back();
    out_ += '>';
    open_.pop_back();
}

void TXmlWriter::Element(std::string_view name, std::string_view text)
{
    out_ += '<';
    out_ += name;
    out_ += '>';
    AppendEscaped(out_, text);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void TXmlWriter::Element(std::string_view name, long long value)
{
    Element(name, std::to_string(value));
}

std::string TXmlWriter::Finish()
{
    while (!open_.empty())
        Close();
    // The text is moved out rather than copied, so the writer holds no usable document afterwards.
    return std::move(out_);
}

std::string ErrorReply(int code, std::string_view msg)
{
    TXmlWriter w("error_response", 160);
    w.Element("code", code);
    w.Element("msg", msg);
    return w.Finish();
}
