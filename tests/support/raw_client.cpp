/*
 * Loads libmysqlclient.so at run time, once per process, and binds the functions the raw client
 * needs. It also records why loading failed, if it did, and whether the library's server-version
 * function lives in a separate wrapper object. RawClient holds an opaque connection handle
 * together with the last error and the last affected-row count. bConnect must succeed before Query
 * and the calls built on it do anything but fail with "not connected". Query copies each row into
 * owned strings and then drains any extra results, so the connection can take the next statement.
 */
#include "tests/support/raw_client.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace vxtest {

namespace {

// Opaque types that are never defined here: only pointers to them pass between the bound
// functions.
struct Mysql;
struct MysqlResult;

// The client library's functions, with their real signatures.
struct Api
{
    Mysql* (*init)(Mysql*);
    Mysql* (*real_connect)(Mysql*, const char* host, const char* user, const char* password, const char* db,
                           unsigned int port, const char* unix_socket, unsigned long client_flag);
    void (*close)(Mysql*);
    int (*set_character_set)(Mysql*, const char*);
    int (*real_query)(Mysql*, const char*, unsigned long);
    MysqlResult* (*store_result)(Mysql*);
    unsigned int (*field_count)(Mysql*);
    int (*next_result)(Mysql*);
    unsigned int (*num_fields)(MysqlResult*);
    char** (*fetch_row)(MysqlResult*);
    unsigned long* (*fetch_lengths)(MysqlResult*);
    void (*free_result)(MysqlResult*);
    uint64_t (*affected_rows)(Mysql*);
    unsigned int (*error_number)(Mysql*);
    const char* (*error)(Mysql*);
};

struct Loaded
{
    // Value-initialised, so any function that is not bound stays a null pointer.
    Api api{};
    std::string sWhy;  // empty when every function was found
    // The library's server version comes from another object than the rest
    // of it: the client wrapper over the real library.
    bool bWrapper = false;
};

// Only the first missing name is written to sWhy, so the reason names the earliest failure while
// later binds still run.
template <typename F>
bool bBind(void* pLibrary, const char* pszName, F& target, std::string& sWhy)
{
    target = reinterpret_cast<F>(dlsym(pLibrary, pszName));
    if (target == nullptr && sWhy.empty())
        sWhy = std::string("libmysqlclient.so has no ") + pszName;
    return target != nullptr;
}

// The file of the object that defines the library's function.
std::string sObjectOf(void* pLibrary, const char* pszName)
{
    Dl_info info{};
    void* pSymbol = dlsym(pLibrary, pszName);
    // Returns an empty string when the symbol is missing or dladdr cannot map it to a file.
    return pSymbol != nullptr && dladdr(pSymbol, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

// call_once makes the load and the binds happen exactly once, even when threads call this
// together. The library is not closed in this file, so the bound pointers stay valid for the rest
// of the run. If dlopen fails, every pointer stays null and only sWhy is set.
const Loaded& Library()
{
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        void* pLibrary = dlopen("libmysqlclient.so", RTLD_NOW | RTLD_LOCAL);
        if (pLibrary == nullptr)
        {
            const char* psz = dlerror();
            loaded.sWhy = std::string("cannot load libmysqlclient.so (libmariadb-dev-compat): ") + (psz ? psz : "");
            return;
        }
        Api& a = loaded.api;
        std::string& w = loaded.sWhy;
        bBind(pLibrary, "mysql_init", a.init, w);
        bBind(pLibrary, "mysql_real_connect", a.real_connect, w);
        bBind(pLibrary, "mysql_close", a.close, w);
        bBind(pLibrary, "mysql_set_character_set", a.set_character_set, w);
        bBind(pLibrary, "mysql_real_query", a.real_query, w);
        bBind(pLibrary, "mysql_store_result", a.store_result, w);
        bBind(pLibrary, "mysql_field_count", a.field_count, w);
        bBind(pLibrary, "mysql_next_result", a.next_result, w);
        bBind(pLibrary, "mysql_num_fields", a.num_fields, w);
        bBind(pLibrary, "mysql_fetch_row", a.fetch_row, w);
        bBind(pLibrary, "mysql_fetch_lengths", a.fetch_lengths, w);
        bBind(pLibrary, "mysql_free_result", a.free_result, w);
        bBind(pLibrary, "mysql_affected_rows", a.affected_rows, w);
        bBind(pLibrary, "mysql_errno", a.error_number, w);
        bBind(pLibrary, "mysql_error", a.error, w);
        const std::string sVersionObject = sObjectOf(pLibrary, "mysql_get_server_info");
        // True only when both files are known and differ, for example when mysql_get_server_info
        // resolves into the wrapper's object while mysql_init resolves into the real library.
        loaded.bWrapper = !sVersionObject.empty() && sVersionObject != sObjectOf(pLibrary, "mysql_init");
        // A run that is to go through the client library reporting another
        // server (tests/mysql/client_wrapper) must not pass on the real one.
        if (w.empty() && std::getenv("VX_WRAPPED_SERVER_VERSION") != nullptr && !loaded.bWrapper)
            w = "VX_WRAPPED_SERVER_VERSION is set but libmysqlclient.so is not the client wrapper: "
                "LD_LIBRARY_PATH does not name its directory first";
    });
    return loaded;
}

// Returns the table even after a failed load. bConnect checks RawClientLibraryLoaded before any
// call, and the other methods call through only once a handle exists.
const Api& Calls()
{
    return Library().api;
}

Mysql* Handle(void* p)
{
    return static_cast<Mysql*>(p);
}

}  // namespace

// psWhy must not be null. It receives the load reason, which is empty on success.
bool RawClientLibraryLoaded(std::string* psWhy)
{
    *psWhy = Library().sWhy;
    return psWhy->empty();
}

bool bClientWrapperLoaded()
{
    return Library().sWhy.empty() && Library().bWrapper;
}

RawClient::~RawClient()
{
    Close();
}

// The moved-from client loses its handle, so its destructor closes nothing.
RawClient::RawClient(RawClient&& other) noexcept
    : m_pHandle(std::exchange(other.m_pHandle, nullptr)), m_nError(other.m_nError), m_sError(std::move(other.m_sError)),
      m_nAffectedRows(other.m_nAffectedRows)
{
}

// Closes this client's own connection before taking the other's, so that connection is not leaked.
// The self-check keeps a self-move from closing the handle it would then keep.
RawClient& RawClient::operator=(RawClient&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_pHandle = std::exchange(other.m_pHandle, nullptr);
        m_nError = other.m_nError;
        m_sError = std::move(other.m_sError);
        m_nAffectedRows = other.m_nAffectedRows;
    }
    return *this;
}

// Returns false, so a caller can record the error and return in one statement.
bool RawClient::bFail(unsigned nError, std::string sError)
{
    m_nError = nError;
    m_sError = std::move(sError);
    return false;
}

bool RawClient::bSucceed()
{
    m_nError = 0;
    m_sError.clear();
    return true;
}

// Requires a live handle, because the error number and message are read from it.
bool RawClient::bFailFromServer()
{
    return bFail(Calls().error_number(Handle(m_pHandle)), Calls().error(Handle(m_pHandle)));
}

bool RawClient::bConnect(const MariadbServer& server, const MariadbAccount& account, MariadbRoute route,
                         const std::string& sDatabase)
{
    Close();
    if (std::string sWhy; !RawClientLibraryLoaded(&sWhy))
        return bFail(0, sWhy);
    Mysql* p = Calls().init(nullptr);
    if (p == nullptr)
        return bFail(0, "mysql_init failed");
    const bool bSocket = route == MariadbRoute::Socket;
    if (Calls().real_connect(p, bSocket ? "localhost" : "127.0.0.1", account.sUser.c_str(), account.sPassword.c_str(),
                             sDatabase.empty() ? nullptr : sDatabase.c_str(), bSocket ? 0 : server.nPort,
                             bSocket ? server.sSocket.c_str() : nullptr, 0) == nullptr)
    {
        // The error is read before close, because close frees p.
        bFail(Calls().error_number(p), Calls().error(p));
        Calls().close(p);
        return false;
    }
    m_pHandle = p;
    // If the character set fails, the handle stays connected but bConnect still returns false.
    return bSetCharacterSet("utf8mb4");
}

void RawClient::Close()
{
    if (m_pHandle != nullptr)
        Calls().close(Handle(std::exchange(m_pHandle, nullptr)));
}

bool RawClient::bSetCharacterSet(const std::string& sName)
{
    if (m_pHandle == nullptr)
        return bFail(0, "not connected");
    if (Calls().set_character_set(Handle(m_pHandle), sName.c_str()) != 0)
        return bFailFromServer();
    return bSucceed();
}

std::optional<RawRows> RawClient::Query(std::string_view sSql)
{
    // UINT64_MAX stands as the affected-row count of any query that fails before the count is
    // read.
    m_nAffectedRows = UINT64_MAX;
    if (m_pHandle == nullptr)
    {
        bFail(0, "not connected");
        return std::nullopt;
    }
    Mysql* p = Handle(m_pHandle);
    if (Calls().real_query(p, sSql.data(), static_cast<unsigned long>(sSql.size())) != 0)
    {
        bFailFromServer();
        return std::nullopt;
    }
    RawRows rows;
    MysqlResult* pResult = Calls().store_result(p);
    // A null result with a field count of 0 is a statement without rows, not an error. A nonzero
    // field count means rows were due but could not be stored.
    if (pResult == nullptr && Calls().field_count(p) != 0)
    {
        bFailFromServer();
        return std::nullopt;
    }
    // Kept now: looking for further results resets the library's count.
    m_nAffectedRows = Calls().affected_rows(p);
    // A statement without rows gives no result: the library's row calls are
    // not made on a null result.
    if (pResult != nullptr)
    {
        const unsigned nFields = Calls().num_fields(pResult);
        // Lengths are used instead of the terminating zero, so cells may hold zero bytes. A null
        // cell pointer becomes an empty optional.
        while (char** ppRow = Calls().fetch_row(pResult))
        {
            const unsigned long* pLengths = Calls().fetch_lengths(pResult);
            RawRow& row = rows.emplace_back();
            for (unsigned i = 0; i < nFields; ++i)
                row.push_back(ppRow[i] ? RawCell(std::string(ppRow[i], pLengths[i])) : std::nullopt);
        }
        Calls().free_result(pResult);
    }
    // The results a procedure adds go unread, so that the connection takes
    // the next statement.
    while (Calls().next_result(p) == 0)
        if (MysqlResult* pMore = Calls().store_result(p))
            Calls().free_result(pMore);
    bSucceed();
    return rows;
}

bool RawClient::bExecute(std::string_view sSql)
{
    return Query(sSql).has_value();
}

std::optional<std::string> RawClient::Value(std::string_view sSql)
{
    std::optional<RawRows> rows = Query(sSql);
    if (!rows)
        return std::nullopt;
    // Succeeds only for exactly one row of one column. A single NULL cell also returns an empty
    // optional, but with no error recorded.
    if (rows->size() != 1 || (*rows)[0].size() != 1)
    {
        bFail(0, "not one row of one value: " + std::string(sSql));
        return std::nullopt;
    }
    return (*rows)[0][0];
}

// Doubles each backtick, so a`b becomes `a``b`.
std::string QuoteIdentifier(std::string_view sName)
{
    std::string s = "`";
    for (char c : sName)
    {
        if (c == '`')
            s.push_back('`');
        s.push_back(c);
    }
    return s + "`";
}

// Writes two uppercase hex digits per byte, high half first, so "A\n" becomes X'410A' and an empty
// input gives X''.
std::string HexLiteral(std::string_view sBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s = "X'";
    for (unsigned char c : sBytes)
    {
        s.push_back(kDigits[c >> 4]);
        s.push_back(kDigits[c & 15]);
    }
    return s + "'";
}

// EXPECT_TRUE rather than ASSERT: a failed connect marks the test failed but still returns a
// client with no handle, whose calls then fail with "not connected".
RawClient ConnectAsTestUser(const std::string& sDatabase)
{
    RawClient client;
    const MariadbServer& server = Mariadb();
    EXPECT_TRUE(client.bConnect(server, server.user, MariadbRoute::Socket,
                                sDatabase.empty() ? server.sDatabase : sDatabase))
        << client.sError();
    return client;
}

RawClient ConnectAsAdmin()
{
    RawClient client;
    // Uses bConnect's default route and database for the administrative account.
    EXPECT_TRUE(client.bConnect(Mariadb(), Mariadb().admin)) << client.sError();
    return client;
}

}  // namespace vxtest
