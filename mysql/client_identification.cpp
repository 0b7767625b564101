// What the loader learns of the library it opened: its kind and version,
// right after the open, and its version text once its functions are bound.
#include <dlfcn.h>

#include "mysql/client_api.h"
#include "mysql/client_call_guard.h"
#include "mysql/function_loader.h"
#include "mysql/mysql_error_sites.h"
#include "common/text/str_compare.h"

CTString CNAFunctionLoader::ms_csClientLibrary;
CTString CNAFunctionLoader::ms_csLoadedByName;
CTString CNAFunctionLoader::ms_csClientVersion;
int CNAFunctionLoader::ms_nClientVersionMajor = 0;
int CNAFunctionLoader::ms_nClientVersionMinor = 0;
eMySQLClientKind CNAFunctionLoader::ms_eKind = eMySQLClientKind::VersionText;
int CNAFunctionLoader::ms_nIdentifiedMajor = 0;
int CNAFunctionLoader::ms_nIdentifiedMinor = 0;

namespace {

// The name a library is loaded by when the connection names none.
constexpr const wchar_t* kDefaultLibraryName = L"libmysqlclient.so";

// Connector/C's query of its own properties; status 0 on success.
using MariadbGetInfovFn = unsigned char (*)(MYSQL*, int, void*, ...);
// Its property "client version number", written as a size_t.
constexpr int kMariadbClientVersionId = 4;
using MysqlGetClientVersionFn = unsigned long (*)();

}  // namespace

// Tries mariadb_get_infov first, then mysql_get_client_version. A library with neither stays
// VersionText at 0.0 and is later judged by its version text. Returns 0 only when the guard caught
// something in a call into the library.
int CNAFunctionLoader::_bIdentify(CNAError* pclError)
{
    // Reset first, so a library that has neither function never keeps the kind or numbers of an
    // earlier identification.
    ms_eKind = eMySQLClientKind::VersionText;
    ms_nIdentifiedMajor = 0;
    ms_nIdentifiedMinor = 0;
    if (auto pfnInfov = reinterpret_cast<MariadbGetInfovFn>(dlsym(m_hLibrary, "mariadb_get_infov"))) {
        // Its records and capabilities are those of a 5.1-or-later client
        // whatever number it gives.
        ms_eKind = eMySQLClientKind::ConnectorC;
        ms_nIdentifiedMajor = 5;
        ms_nIdentifiedMinor = 1;
        uint64_t nVersion = 0;
        // Starts at 1, so a call that writes no status counts as a failed query and keeps the 5.1
        // floor.
        unsigned char nStatus = 1;
        if (!bClientCall(MySQLSite::kIdentifyLibrary, pclError, nullptr,
                         [&] { nStatus = pfnInfov(nullptr, kMariadbClientVersionId, &nVersion); }))
            return 0;
        int nMajor = 0;
        int nMinor = 0;
        CMySQLClientVersion::g_DecodeNumber(nVersion, &nMajor, &nMinor);
        // A failed query, or a decoded version below 5.1, leaves the 5.1 set above. A number that
        // decodes to 10.6 replaces it; one that decodes to 3.23 does not.
        if (nStatus == 0 && CMySQLClientVersion::g_bAtLeast(nMajor, nMinor, 5, 1)) {
            ms_nIdentifiedMajor = nMajor;
            ms_nIdentifiedMinor = nMinor;
        }
        return 1;
    }
    if (auto pfnVersion = reinterpret_cast<MysqlGetClientVersionFn>(dlsym(m_hLibrary, "mysql_get_client_version"))) {
        // Set before the call, so a caught failure still leaves the kind ClientVersion, with the
        // numbers left at 0.0.
        ms_eKind = eMySQLClientKind::ClientVersion;
        uint64_t nVersion = 0;
        if (!bClientCall(MySQLSite::kIdentifyLibrary, pclError, nullptr, [&] { nVersion = pfnVersion(); }))
            return 0;
        CMySQLClientVersion::g_DecodeNumber(nVersion, &ms_nIdentifiedMajor, &ms_nIdentifiedMinor);
    }
    return 1;
}

// The text is read and parsed for every kind of library, but only a VersionText library acts on
// its numbers and its layout.
int CNAFunctionLoader::g_bReadClientVersion(CNAError* pclError, CNAConnectionDescription* pclConnection)
{
    const char* pszVersion = nullptr;
    if (!bClientCall(MySQLSite::kClientVersion, pclError, pclConnection,
                     [&] { pszVersion = __mysql_get_client_info(); }))
        return 0;
    ms_csClientVersion = CTString(pszVersion);
    CMySQLClientVersion::g_ParseText(ms_csClientVersion.pszGet(), &ms_nClientVersionMajor, &ms_nClientVersionMinor);
    return 1;
}

int CNAFunctionLoader::g_bLoadClientLibrary(CNAError* pclError, CNAConnectionDescription* pclConnection,
                                            const wchar_t* pszName)
{
    if (g_bLoaded())
        return 1;
    // bInit can be 0 while a library is held: the load stopped at a missing function and its stubs
    // answer, so the name is still recorded.
    const int bInit = g_bInitNative(pclError, &ms_csClientLibrary, pszName, 0);
    // Also after a load stopped at a missing function: the library is held.
    if (g_bLoaded())
        ms_csLoadedByName = pszName != nullptr && pszName[0] != 0 ? CTString(pszName) : CTString(kDefaultLibraryName);
    if (!bInit)
        return 0;
    // A pointer still on its stub means mysql_next_result was not found, and gbUseNextResult is
    // not set here.
    if (__mysql_next_result != &DefaultError_mysql_next_result)
        gbUseNextResult = 1;
    // Reached only after a full bind, since the version text needs the library's own
    // mysql_get_client_info.
    return g_bReadClientVersion(pclError, pclConnection);
}

int CNAFunctionLoader::g_bLoadedByName(const wchar_t* pszName)
{
    if (!g_bLoaded())
        return 0;
    // Null and empty both compare as the default name, which is how ms_csLoadedByName was recorded
    // at the load.
    const wchar_t* pszAsked = pszName != nullptr && pszName[0] != 0 ? pszName : kDefaultLibraryName;
    return STR_nUpCompareW(pszAsked, ms_csLoadedByName.pszGet(), 0) == 0 ? 1 : 0;
}

void CNAFunctionLoader::_ForgetLibrary()
{
    // The pointers go back to their stubs before the learnt strings and numbers are cleared.
    ResetMySQLClientFunctions();
    gbUseNextResult = 0;
    ms_csClientLibrary.Vide();
    ms_csLoadedByName.Vide();
    ms_csClientVersion.Vide();
    ms_nClientVersionMajor = 0;
    ms_nClientVersionMinor = 0;
    ms_eKind = eMySQLClientKind::VersionText;
    ms_nIdentifiedMajor = 0;
    ms_nIdentifiedMinor = 0;
}

int CNAFunctionLoader::g_nEffectiveMajor()
{
    // A ConnectorC library identified as 10.6 answers 10.6 whatever its version text says; a
    // VersionText library answers its text's numbers.
    return ms_eKind == eMySQLClientKind::VersionText ? ms_nClientVersionMajor : ms_nIdentifiedMajor;
}

int CNAFunctionLoader::g_nEffectiveMinor()
{
    return ms_eKind == eMySQLClientKind::VersionText ? ms_nClientVersionMinor : ms_nIdentifiedMinor;
}

bool CNAFunctionLoader::g_bClientVersionGreaterThan4_1()
{
    return CMySQLClientVersion::g_bAtLeast(g_nEffectiveMajor(), g_nEffectiveMinor(), 4, 1);
}

bool CNAFunctionLoader::g_bMultipleRecordsetEnabled()
{
    // Both tests must hold: a 4.0 client that has mysql_next_result still gives one result for
    // each text.
    return gbUseNextResult == 1 && g_bClientVersionGreaterThan4_1();
}

bool CNAFunctionLoader::g_bKnowsVerifyServerCertOption()
{
    if (ms_eKind == eMySQLClientKind::ConnectorC)
        return true;
    // The option came with 5.0; a 5.0 too early for it refuses it.
    const int nMajor = g_nEffectiveMajor();
    // For example, 5.7 and 10.4 pass, 8.0 and 9.1 fail because 21 is another option there, and 4.1
    // fails the 5.0 floor.
    return CMySQLClientVersion::g_bAtLeast(nMajor, g_nEffectiveMinor(), 5, 0) && (nMajor < 8 || nMajor >= 10);
}

bool CNAFunctionLoader::g_bKnowsSSLEnforceOption()
{
    // Only an identified 5.7 qualifies: a VersionText library whose text reads 5.7 is never asked.
    return ms_eKind == eMySQLClientKind::ConnectorC ||
           (ms_eKind == eMySQLClientKind::ClientVersion && ms_nIdentifiedMajor == 5 && ms_nIdentifiedMinor == 7);
}

bool CNAFunctionLoader::g_bKnowsRestrictedAuthOption()
{
    return ms_eKind == eMySQLClientKind::ConnectorC;
}

eMySQLFieldLayout CNAFunctionLoader::g_eFieldLayout()
{
    // A library known only by its text takes its layout from the whole text, not from its major
    // and minor alone.
    if (ms_eKind == eMySQLClientKind::VersionText)
        return CMySQLClientVersion::g_eLayoutOfText(ms_csClientVersion.pszGet());
    return CMySQLClientVersion::g_eLayoutOfVersion(g_nEffectiveMajor(), g_nEffectiveMinor());
}
