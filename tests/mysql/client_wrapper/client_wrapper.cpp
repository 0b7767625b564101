// Debian's client library but for the server it reports: a shared object
// named libmysqlclient.so (file and soname) that needs the real library and
// answers mysql_get_server_info with the text of VX_WRAPPED_SERVER_VERSION
// when that is set. A test run with this directory first on its library
// path meets the run's MariaDB as a server of that version would be met;
// every other function is the real library's, which the dynamic loader
// finds through this object's dependency. With VX_WRAPPED_NO_TRIGGERS=1 a
// question to the catalog's TRIGGERS table answers no row, as it does on
// MySQL to a user without the TRIGGER privilege. Both are read at each
// call, so a test may change them between connections.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

struct MYSQL;

#define VX_WRAPPER_API extern "C" __attribute__((visibility("default")))

namespace {

// The real library's function of that name: the next definition after this
// object's, in the scope the object was loaded with.
template <typename Function>
Function Real(const char* pszName)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, pszName));
}

constexpr std::string_view kTriggers = "FROM information_schema.TRIGGERS";
constexpr std::string_view kNoTrigger = "FROM (SELECT * FROM information_schema.TRIGGERS WHERE FALSE) AS TRIGGERS";

}  // namespace

VX_WRAPPER_API const char* mysql_get_server_info(MYSQL* pMySQL)
{
    const char* pszVersion = std::getenv("VX_WRAPPED_SERVER_VERSION");
    if (pszVersion != nullptr && pszVersion[0] != 0)
        return pszVersion;
    static const auto pfnReal = Real<const char* (*)(MYSQL*)>("mysql_get_server_info");
    return pfnReal != nullptr ? pfnReal(pMySQL) : nullptr;
}

VX_WRAPPER_API int mysql_real_query(MYSQL* pMySQL, const char* pszQuery, unsigned long nLength)
{
    static const auto pfnReal = Real<int (*)(MYSQL*, const char*, unsigned long)>("mysql_real_query");
    if (pfnReal == nullptr)
        return 1;
    const char* pszNoTriggers = std::getenv("VX_WRAPPED_NO_TRIGGERS");
    if (pszQuery != nullptr && pszNoTriggers != nullptr && std::strcmp(pszNoTriggers, "1") == 0) {
        std::string sQuery(pszQuery, nLength);
        const size_t nAt = sQuery.find(kTriggers);
        if (nAt != std::string::npos) {
            sQuery.replace(nAt, kTriggers.size(), kNoTrigger);
            return pfnReal(pMySQL, sQuery.data(), sQuery.size());
        }
    }
    return pfnReal(pMySQL, pszQuery, nLength);
}
