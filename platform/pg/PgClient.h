#pragma once
// The PostgreSQL client library, loaded on first use rather than at program
// start: most runs never ship, and linking libpq costs every start-up the
// loading of it and its twenty-odd dependencies.
#include <libpq-fe.h>

#include <string>

namespace pg {

// The libpq calls this folder makes, resolved from the loaded library.
struct ClientCalls {
    decltype(&::PQconnectdbParams) connectdbParams = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQsetNoticeProcessor) setNoticeProcessor = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQsendQueryParams) sendQueryParams = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQresStatus) resStatus = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQcmdTuples) cmdTuples = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQconninfoParse) conninfoParse = nullptr;
    decltype(&::PQconninfoFree) conninfoFree = nullptr;
    decltype(&::PQfreemem) freemem = nullptr;
};

// The client's calls, loading the library the first time; null when it cannot
// be loaded, with `error` saying why. The answer is kept for the process.
const ClientCalls* Client(std::string* error = nullptr);

// Loads the named library afresh and resolves every call; false with `error`
// set ("the PostgreSQL client library could not be loaded: ...") when the
// library or one of its calls is missing.
bool LoadClient(const char* libraryName, ClientCalls& calls, std::string& error);

} // namespace pg
