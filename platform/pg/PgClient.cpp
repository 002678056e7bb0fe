/*
 * Loads the PostgreSQL client library at run time and gathers the libpq calls used here into a
 * ClientCalls table. LoadClient resolves the calls in order joined by &&, so the first missing one
 * stops the chain and leaves its reason in error. LoadCalls then closes the library and returns
 * false. Client hands out the table loaded once per process, or null with the saved error while
 * loading has failed.
 */
#include "platform/pg/PgClient.h"

#include "platform/loader/LibraryLoader.h"

namespace pg {

namespace {

constexpr const char* kClientLibrary = "libpq.so.5";
constexpr const char* kLoadFailed = "the PostgreSQL client library could not be loaded: ";

template <typename Call>
bool resolve(void* library, const char* name, Call& call, std::string& error) {
    // Every lookup shares one failure prefix, so any error reads "the PostgreSQL client library
    // could not be loaded: " followed by the reason.
    return loader::Resolve(library, name, call, kLoadFailed, error);
}

} // namespace

bool LoadClient(const char* libraryName, ClientCalls& calls, std::string& error) {
    return loader::LoadCalls(libraryName, kLoadFailed, calls, error, [&error](void* library, ClientCalls& found) {
        return resolve(library, "PQconnectdbParams", found.connectdbParams, error) &&
               resolve(library, "PQstatus", found.status, error) &&
               resolve(library, "PQerrorMessage", found.errorMessage, error) &&
               resolve(library, "PQsetNoticeProcessor", found.setNoticeProcessor, error) &&
               resolve(library, "PQfinish", found.finish, error) &&
               resolve(library, "PQsendQueryParams", found.sendQueryParams, error) &&
               resolve(library, "PQgetResult", found.getResult, error) && resolve(library, "PQclear", found.clear, error) &&
               resolve(library, "PQresultStatus", found.resultStatus, error) &&
               resolve(library, "PQresStatus", found.resStatus, error) &&
               resolve(library, "PQntuples", found.ntuples, error) && resolve(library, "PQnfields", found.nfields, error) &&
               resolve(library, "PQcmdTuples", found.cmdTuples, error) &&
               resolve(library, "PQgetisnull", found.getisnull, error) &&
               resolve(library, "PQgetvalue", found.getvalue, error) &&
               resolve(library, "PQgetlength", found.getlength, error) &&
               resolve(library, "PQresultErrorMessage", found.resultErrorMessage, error) &&
               resolve(library, "PQresultErrorField", found.resultErrorField, error) &&
               resolve(library, "PQconninfoParse", found.conninfoParse, error) &&
               resolve(library, "PQconninfoFree", found.conninfoFree, error) &&
               resolve(library, "PQfreemem", found.freemem, error);
    });
}

// The library name is fixed here, and a failed load is remembered, so later calls get the same
// error without trying again.
const ClientCalls* Client(std::string* error) { return loader::LoadedOnce<ClientCalls>(kClientLibrary, LoadClient, error); }

} // namespace pg
