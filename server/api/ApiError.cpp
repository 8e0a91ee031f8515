/*
 * Maps each query parse status to an "Invalid arguments" error with its reason; Ok gives none.
 */
#include "ApiError.h"

std::optional<TApiError> QueryError(TQueryString::TStatus status)
{
    switch (status) {
    case TQueryString::TStatus::Ok: return std::nullopt;
    case TQueryString::TStatus::TooLong: return TApiError::Invalid("query too long");
    case TQueryString::TStatus::TooMany: return TApiError::Invalid("too many parameters");
    case TQueryString::TStatus::BadEncoding: return TApiError::Invalid("malformed percent-encoding");
    case TQueryString::TStatus::Duplicate: return TApiError::Invalid("repeated parameter");
    case TQueryString::TStatus::EmptyKey: return TApiError::Invalid("empty parameter name");
    }
    // Reached only for a status value outside the listed cases, which gets a general reason.
    return TApiError::Invalid("query");
}
