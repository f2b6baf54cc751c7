/*
 * Classifies service replies by status and body, and abbreviates secrets for logs.
 */
#include "gm/reporting/ReportReply.h"

#include "gm/core/KorGmHelper.h"
#include "gm/core/KorGmWebRequest.h"

namespace KorvexGM::ReportReply {

bool IsServiceFailure(long status) {
    return status == 0 || status == 429 || status >= 500;
}

bool IsAccepted(const KorGmWebRequest& request, Engine::Value& parsed) {
    // Cleared first, so a rejected status cannot leave the caller's earlier value behind.
    parsed = Engine::Value();
    if (request.ResponseCode() != 200) return false;
    return KorGmHelper::GetServerResult(request.Text(), parsed);
}

std::string Shorten(std::string_view secret) {
    constexpr std::size_t Shown = 6;
    std::string out;
    // 20 characters give the first six, then "...(20 characters)"; 12 give only "(12 characters)".
    if (secret.size() > Shown * 2) {
        out.append(secret.substr(0, Shown));
        out.append("...");
    }
    out.append("(");
    out.append(std::to_string(secret.size()));
    out.append(" characters)");
    return out;
}

}  // namespace KorvexGM::ReportReply
