/*
 * Builds the software-information body and the update archive's path once at construction; each
 * reply returns that body or "error" depending only on pid.
 */
#include "SoftInfoScript.h"

#include "Markup.h"
#include "data.h"

TSoftInfoScript::TSoftInfoScript(const TSoftInfo& o, const std::string& baseUrl)
{
    archivePath_ = "/update/" + o.updateName + ".zip";
    body_ = "Pallido publisher server\r\n";
    body_ += "extra1=\r\n";
    body_ += "extra2=\r\n";
    body_ += "update_name=" + o.updateName + "\r\n";
    body_ += "version=" + o.version + "\r\n";
    // The name is URL-encoded in the link, but archivePath_ keeps it raw because it is compared
    // with the decoded request path.
    body_ += "update_url=" + baseUrl + "update/" + UrlEncoded(o.updateName) + ".zip\r\n";
    body_ += "page_caption=" + o.pageCaption + "\r\n";
}

std::string TSoftInfoScript::Reply(const TQueryString& q) const
{
    // No stamp or signature is checked here, only the pid.
    return q.Get("pid") == kPid ? body_ : "error";
}
