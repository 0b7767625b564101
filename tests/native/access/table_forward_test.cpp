// How the table object hands a host operation to the calling context's data
// access: the arguments in the data access's own order (some dropped, one
// turned into a position mode), both error objects reset first, the
// lookup's reference dropped, the lock given back also when an exception
// passes; and what the operations answer for a context that has no data
// access on the table, and where the error goes.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tests/native/access/table_fixture.h"

namespace {

using vxtest::CRecordingDataAccess;

// Lock types built from small integers; the recorded strings print them as those numbers, so
// kLock2 shows as "2" in "Ecrit(4,64,2)".
constexpr auto kLock1 = static_cast<eNA_LOCKTYPE>(1);
constexpr auto kLock2 = static_cast<eNA_LOCKTYPE>(2);
constexpr auto kLock3 = static_cast<eNA_LOCKTYPE>(3);

// One forwarded operation: the name used in failure messages, a callable that runs the operation
// on the table for a context and returns its int answer, and the text checked afterwards. That
// text is the data access's last recorded call, or the item name in angle brackets in the read
// test, or empty where nothing is checked.
struct ForwardCase
{
    const char* name;
    std::function<int(INATable*, INAContext*)> call;
    const char* expected;
};

// Each test works on the held table CUSTOMER. SetUp runs the base setup first, and TearDown
// releases the table before the base teardown, in the reverse order.
class TableForward : public vxtest::TableTest
{
protected:
    void SetUp() override
    {
        vxtest::TableTest::SetUp();
        m_pclTable = HeldTable(L"CUSTOMER");
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped early, so the table may never have been
        // assigned.
        if (m_pclTable != nullptr)
            Release(m_pclTable);
        vxtest::TableTest::TearDown();
    }
    // An error left in the object by an earlier call.
    static void Dirty(CNAError* pclError) { pclError->AddError(NA_ERR_GENERAL, 17u, NA_SRC_TABLE, 99, nullptr); }

    // Held for the whole test and released once in TearDown.
    CNATable* m_pclTable = nullptr;
};

// Every case first leaves an error in the driver's error object and in the data access's own. The
// recorded cleanErrors flag then shows whether both were reset before the data access was reached.
// The reference count read before the call must come back unchanged afterwards.
TEST_F(TableForward, ArgumentsReachTheDataAccessInItsOrder)
{
    // DataAccessOf yields the recording data access this table holds for this context; every
    // forwarded call below is logged in its calls list.
    StandinContext& context = Context(5, 1);
    CRecordingDataAccess* pclDataAccess = DataAccessOf(m_pclTable, &context);
    // Shared out-arguments. None of them shows in the recorded strings: out-pointers are dropped
    // on the way to the data access.
    eNA_LOCKTYPE eLock{};
    int n = 0;
    unsigned u = 0;
    long ll = 0;
    CAny value;
    wchar_t szItem[] = L"NAME";
    // Hex arguments are recorded in decimal, so 0x200 becomes 512 and 0x700 becomes 1792.
    // bHRecherche takes nine arguments but records six, because the CAny and the lock out-pointer
    // are dropped. bHLit(c, 12, kLock2, &eLock) records "Lit(12,2)".
    const ForwardCase cases[] = {
        {"bNbEnrNeedParse", [&](INATable* t, INAContext* c) { return t->bNbEnrNeedParse(c, &n, L"NAME"); },
         "NeedParse(NAME)"},
        {"bHAjoute", [&](INATable* t, INAContext* c) { return t->bHAjoute(c, 0x200, kLock1); }, "Ajoute(512,1)"},
        {"bHEcrit", [&](INATable* t, INAContext* c) { return t->bHEcrit(c, 4, 0x40, kLock2); }, "Ecrit(4,64,2)"},
        {"bHSupprime", [&](INATable* t, INAContext* c) { return t->bHSupprime(c, 6, kLock2); }, "Supprime(6,2)"},
        {"bHModifie", [&](INATable* t, INAContext* c) { return t->bHModifie(c, 4, 0x40, kLock3); },
         "Modifie(4,64,3)"},
        // The one-item search, its three options in their places.
        {"bHRecherche",
         [&](INATable* t, INAContext* c) { return t->bHRecherche(c, L"NAME", &value, 3, 4, kLock2, &eLock, 6, 0x700); },
         "Recherche(NAME,3,4,2,6,1792)"},
        {"bHLit", [&](INATable* t, INAContext* c) { return t->bHLit(c, 12, kLock2, &eLock); }, "Lit(12,2)"},
        {"bHLitxxx",
         [&](INATable* t, INAContext* c) {
             // Direction 2 and options 0x800 are recorded as "2" and "2048"; the lock out-pointer
             // is not recorded.
             return t->bHLitxxx(c, L"NAME", static_cast<eNA_PARSEDIRECTION>(2), 1, kLock3, &eLock, 0x800);
         },
         "Litxxx(NAME,2,1,3,2048)"},
        {"bSkipRecord",
         [&](INATable* t, INAContext* c) {
             // Eight arguments after the context, six recorded: the lock out-pointer is dropped
             // and 0x10 shows as 16.
             return t->bSkipRecord(c, L"NAME", static_cast<eNA_PARSEDIRECTION>(3), 5, 1, kLock2, &eLock, 0x10);
         },
         "Skip(NAME,3,5,1,2,16)"},
        {"bGetRecNumState", [&](INATable* t, INAContext* c) { return t->bGetRecNumState(c, 8, &u); },
         "RecNumState(8)"},
        // The last argument becomes the position mode.
        {"bHRetourPosition", [&](INATable* t, INAContext* c) { return t->bHRetourPosition(c, 9, szItem, 1, 3u); },
         "Retour(9,NAME,1,3)"},
        {"bHLiberePosition", [&](INATable* t, INAContext* c) { return t->bHLiberePosition(c, 9); }, "Libere(9)"},
        // The int* first, then the name and the mode.
        {"bHSauvePosition", [&](INATable* t, INAContext* c) { return t->bHSauvePosition(c, L"NAME", &n, 2u); },
         "Sauve(NAME,2)"},
        {"bHVersion", [&](INATable* t, INAContext* c) { return t->bHVersion(c, &n); }, "Version"},
        {"bHNbEnr", [&](INATable* t, INAContext* c) { return t->bHNbEnr(c, &ll, 0x10, 0x4000); }, "NbEnr(16,16384)"},
        {"bGetBLOB", [&](INATable* t, INAContext* c) { return t->bGetBLOB(c, 3, &value); }, "GetBLOB(3)"},
        {"bSetBLOB", [&](INATable* t, INAContext* c) { return t->bSetBLOB(c, 4, &value); }, "SetBLOB(4)"},
        {"bExtraitMemo", [&](INATable* t, INAContext* c) { return t->bExtraitMemo(c, 2, L"/tmp/memo"); },
         "Extrait(2,/tmp/memo)"},
        {"bHAnnuleRecherche", [&](INATable* t, INAContext* c) { return t->bHAnnuleRecherche(c, L"NAME"); },
         "Annule(NAME)"},
        {"bHChangeCle", [&](INATable* t, INAContext* c) { return t->bHChangeCle(c, L"NAME", 0x8000); },
         "ChangeCle(NAME,32768)"},
        {"bHConstruitValCle",
         [&](INATable* t, INAContext* c) { return t->bHConstruitValCle(c, &value, L"NAME", 2, nullptr); },
         "ConstruitValCle(NAME,2)"},
        {"bSupprimeTout", [&](INATable* t, INAContext* c) { return t->bSupprimeTout(c); }, "SupprimeTout"},
    };
    // The cases run in array order on one data access, so calls.back() is always the call just
    // made.
    for (const ForwardCase& c : cases) {
        // Dirtying both objects before every case keeps a reset by an earlier case from passing
        // for this one.
        Dirty(DriverError());
        Dirty(pclDataAccess->pclGetErrorNoRef());
        const uint32_t nRefs = pclDataAccess->m_dwRefCount;
        // The data access's answer must reach the caller unchanged.
        EXPECT_EQ(CRecordingDataAccess::kAnswer, c.call(m_pclTable, &context)) << c.name;
        // ASSERT, not EXPECT, so that back() below is never taken on an empty list.
        ASSERT_FALSE(pclDataAccess->calls.empty()) << c.name;
        EXPECT_EQ(c.expected, pclDataAccess->calls.back()) << c.name;
        EXPECT_TRUE(pclDataAccess->cleanErrors.back()) << c.name << ": both error objects reset first";
        EXPECT_EQ(nRefs, pclDataAccess->m_dwRefCount) << c.name << ": the lookup's reference dropped";
    }
    EXPECT_EQ(42, n) << "the saved position's number reaches the host";
    // One recorded call per case. A single bHRecherche that logged several calls would raise the
    // count above the number of cases.
    EXPECT_EQ(std::size(cases), pclDataAccess->calls.size()) << "the one-item search only";

    // The record number keeps its 64 bits, and resets nothing.
    Dirty(DriverError());
    // Compared against the full 64-bit constant, so a value cut to 32 bits on the way would show.
    EXPECT_EQ(CRecordingDataAccess::kRecNum, m_pclTable->llGetRecNum(&context));
    // Still 17, the id Dirty left: the record-number getter neither resets nor replaces the
    // driver's error.
    EXPECT_EQ(17u, DriverError()->dwGetErrorId());
}

// A read that fails without saying why (here the data access answers 0
// and leaves its error object clean) reaches the host with user error 99,
// naming the table and the item; any other failure keeps its own error.
TEST_F(TableForward, AReadNeverFailsWithoutAnError)
{
    StandinContext& context = Context(5, 1);
    CRecordingDataAccess* pclDataAccess = DataAccessOf(m_pclTable, &context);
    // With an answer of 0, every forwarded call fails while the data access's error object stays
    // clean. This is the failure without a reason that the test is about.
    pclDataAccess->nAnswer = 0;
    eNA_LOCKTYPE eLock{};
    CAny value;
    // Here the third field is the item the error must name. bHLit takes no item, so it is left
    // empty.
    const ForwardCase reads[] = {
        {"bHLit", [&](INATable* t, INAContext* c) { return t->bHLit(c, 0, kLock1, &eLock); }, ""},
        {"bHLitxxx",
         [&](INATable* t, INAContext* c) {
             return t->bHLitxxx(c, L"NAME", static_cast<eNA_PARSEDIRECTION>(0), 1, kLock1, &eLock, 0);
         },
         "<NAME>"},
        {"bSkipRecord",
         [&](INATable* t, INAContext* c) {
             return t->bSkipRecord(c, L"NAME", static_cast<eNA_PARSEDIRECTION>(2), 3, 1, kLock1, &eLock, 0);
         },
         "<NAME>"},
        {"bHRecherche",
         [&](INATable* t, INAContext* c) { return t->bHRecherche(c, L"NAME", &value, 1, 1, kLock1, &eLock, 1, 0); },
         "<NAME>"},
    };
    for (const ForwardCase& c : reads) {
        EXPECT_EQ(0, c.call(m_pclTable, &context)) << c.name;
        // The error is read through the table for this context and cast to the concrete error
        // class that the helpers inspect.
        CNAError* pclError = static_cast<CNAError*>(m_pclTable->piGetLastError(&context));
        ASSERT_NE(nullptr, pclError) << c.name;
        // User error 99 at the location string that ErrorAt compares.
        EXPECT_TRUE(vxtest::ErrorAt(*pclError, 99, L"3.74")) << c.name;
        EXPECT_TRUE(vxtest::ErrorHas(*pclError, L"<CUSTOMER>")) << c.name;
        // The item is widened byte by byte, which is right for the ASCII names used here.
        const std::string sItem = c.expected;
        EXPECT_TRUE(vxtest::ErrorHas(*pclError, std::wstring(sItem.begin(), sItem.end()))) << c.name;
    }
    // A write that fails is its own business.
    pclDataAccess->pclGetErrorNoRef()->Reset();
    EXPECT_EQ(0, m_pclTable->bHAjoute(&context, 0, kLock1));
    // The failed write leaves the data access's error at no-error level: no user error 99 is added
    // for writes.
    EXPECT_EQ(NA_LEVEL_NOERROR, pclDataAccess->pclGetErrorNoRef()->eGetErrorLevel());
}

TEST_F(TableForward, AnExceptionGivesTheLockBack)
{
    StandinContext& context = Context(5, 1);
    CRecordingDataAccess* pclDataAccess = DataAccessOf(m_pclTable, &context);
    const uint32_t nRefs = pclDataAccess->m_dwRefCount;
    // The recording data access throws std::runtime_error on the next forwarded call.
    pclDataAccess->bThrowNext = true;
    eNA_LOCKTYPE eLock{};
    EXPECT_THROW(m_pclTable->bHLit(&context, 1, kLock1, &eLock), std::runtime_error);
    // The driver's lock must be free after the exception passes, or every other thread would block
    // on it.
    EXPECT_TRUE(bDriverMutexFreeForOtherThreads());
    // The reference the lookup took must be dropped on the exception path too.
    EXPECT_EQ(nRefs, pclDataAccess->m_dwRefCount);
    // Set again for the record-number getter, which answers a 64-bit value instead of an int and
    // is checked on its own.
    pclDataAccess->bThrowNext = true;
    EXPECT_THROW(m_pclTable->llGetRecNum(&context), std::runtime_error);
    EXPECT_TRUE(bDriverMutexFreeForOtherThreads());
}

// Context 99 holds no data access on CUSTOMER. Every operation in the first list refuses with 0
// and puts user error 19, naming the table, in the driver's error object.
TEST_F(TableForward, ContextWithoutDataAccess)
{
    StandinContext& stranger = Context(99, 1);
    eNA_LOCKTYPE eLock{};
    int n = 0, n2 = 0;
    unsigned u = 0;
    long ll = 0;
    CAny value;
    // Must stay null: a refused bGetRecord writes nothing back.
    CNAQFRecord* pclRecord = nullptr;
    wchar_t szItem[] = L"NAME";
    const ForwardCase refused[] = {
        {"bNbEnrNeedParse", [&](INATable* t, INAContext* c) { return t->bNbEnrNeedParse(c, &n, L"NAME"); }, ""},
        {"bHAjoute", [&](INATable* t, INAContext* c) { return t->bHAjoute(c, 0, kLock1); }, ""},
        {"bHEcrit", [&](INATable* t, INAContext* c) { return t->bHEcrit(c, 0, 0, kLock1); }, ""},
        {"bHRaye", [&](INATable* t, INAContext* c) { return t->bHRaye(c, 0, kLock1); }, ""},
        {"bHSupprime", [&](INATable* t, INAContext* c) { return t->bHSupprime(c, 0, kLock1); }, ""},
        {"bHModifie", [&](INATable* t, INAContext* c) { return t->bHModifie(c, 0, 0, kLock1); }, ""},
        {"bHRecherche",
         [&](INATable* t, INAContext* c) { return t->bHRecherche(c, L"NAME", &value, 1, 0, kLock1, &eLock, 1, 0); },
         ""},
        {"bHLibere", [&](INATable* t, INAContext* c) { return t->bHLibere(c); }, ""},
        {"bHLit", [&](INATable* t, INAContext* c) { return t->bHLit(c, 0, kLock1, &eLock); }, ""},
        {"bHLitxxx",
         [&](INATable* t, INAContext* c) {
             return t->bHLitxxx(c, L"NAME", static_cast<eNA_PARSEDIRECTION>(0), 0, kLock1, &eLock, 0);
         },
         ""},
        {"bSkipRecord",
         [&](INATable* t, INAContext* c) {
             return t->bSkipRecord(c, L"NAME", static_cast<eNA_PARSEDIRECTION>(2), 1, 0, kLock1, &eLock, 0);
         },
         ""},
        {"bHBloqueFichier", [&](INATable* t, INAContext* c) { return t->bHBloqueFichier(c, kLock1, &eLock); }, ""},
        {"bHDebloqueFichier", [&](INATable* t, INAContext* c) { return t->bHDebloqueFichier(c); }, ""},
        {"bHBloqueNumEnr", [&](INATable* t, INAContext* c) { return t->bHBloqueNumEnr(c, 0, kLock1, &eLock); }, ""},
        {"bHDebloqueNumEnr", [&](INATable* t, INAContext* c) { return t->bHDebloqueNumEnr(c, 0); }, ""},
        {"bHEnDehors", [&](INATable* t, INAContext* c) { return t->bHEnDehors(c, L"NAME", &n); }, ""},
        {"bEvalHTrouve", [&](INATable* t, INAContext* c) { return t->bEvalHTrouve(c, L"NAME", &n, &n2); }, ""},
        {"bSetNextOperation",
         [&](INATable* t, INAContext* c) { return t->bSetNextOperation(c, static_cast<eNA_OPERATION>(1)); }, ""},
        {"bGetRecNumState", [&](INATable* t, INAContext* c) { return t->bGetRecNumState(c, 0, &u); }, ""},
        {"bHActiveFiltre", [&](INATable* t, INAContext* c) { return t->bHActiveFiltre(c, L"NAME", 0); }, ""},
        {"bHRetourPosition", [&](INATable* t, INAContext* c) { return t->bHRetourPosition(c, 1, szItem, 0, 0); }, ""},
        {"bHSauvePosition", [&](INATable* t, INAContext* c) { return t->bHSauvePosition(c, L"NAME", &n, 0); }, ""},
        {"bHVersion", [&](INATable* t, INAContext* c) { return t->bHVersion(c, &n); }, ""},
        {"bHNbEnr", [&](INATable* t, INAContext* c) { return t->bHNbEnr(c, &ll, 0x10, 0); }, ""},
        {"bHPositionCourante",
         [&](INATable* t, INAContext* c) {
             return t->bHPositionCourante(c, L"NAME", &n, static_cast<eNA_PRECISION>(0), 0);
         },
         ""},
        {"bHPositionne",
         [&](INATable* t, INAContext* c) {
             return t->bHPositionne(c, L"NAME", 500, static_cast<eNA_PRECISION>(0), 0);
         },
         ""},
        {"bGetBLOB", [&](INATable* t, INAContext* c) { return t->bGetBLOB(c, 0, &value); }, ""},
        {"bSetBLOB", [&](INATable* t, INAContext* c) { return t->bSetBLOB(c, 0, &value); }, ""},
        {"bGetRecord", [&](INATable* t, INAContext* c) { return t->bGetRecord(c, &pclRecord); }, ""},
        {"bSetRecord", [&](INATable* t, INAContext* c) { return t->bSetRecord(c, nullptr); }, ""},
        {"bHAttacheMemo", [&](INATable* t, INAContext* c) { return t->bHAttacheMemo(c, 0, L"/tmp/memo"); }, ""},
        {"bExtraitMemo", [&](INATable* t, INAContext* c) { return t->bExtraitMemo(c, 0, L"/tmp/memo"); }, ""},
        {"bHAnnuleRecherche", [&](INATable* t, INAContext* c) { return t->bHAnnuleRecherche(c, L"NAME"); }, ""},
        {"bHChangeCle", [&](INATable* t, INAContext* c) { return t->bHChangeCle(c, L"NAME", 0); }, ""},
        {"bHConstruitValCle",
         [&](INATable* t, INAContext* c) { return t->bHConstruitValCle(c, &value, L"NAME", 0, nullptr); }, ""},
        {"bFreeCache", [&](INATable* t, INAContext* c) { return t->bFreeCache(c); }, ""},
        {"bCompareTablePosition", [&](INATable* t, INAContext* c) { return t->bCompareTablePosition(c, 1, 2, &n); },
         ""},
        {"bSupprimeTout", [&](INATable* t, INAContext* c) { return t->bSupprimeTout(c); }, ""},
    };
    for (const ForwardCase& c : refused) {
        // Dirty leaves error 17. Finding 19 afterwards shows that a refused operation replaces the
        // earlier error instead of adding to it.
        Dirty(DriverError());
        EXPECT_EQ(0, c.call(m_pclTable, &stranger)) << c.name;
        // User error 19 at the location string that ErrorAt compares.
        EXPECT_TRUE(vxtest::ErrorAt(*DriverError(), 19, L"6.7")) << c.name;
        EXPECT_TRUE(vxtest::ErrorHas(*DriverError(), L"<CUSTOMER>")) << c.name;
        EXPECT_EQ(NA_ERR_GENERAL, DriverError()->eGetErrorType()) << c.name;
    }
    EXPECT_EQ(nullptr, pclRecord);

    // Freeing a position and dropping a filter need nothing: 1, no error.
    const ForwardCase lenient[] = {
        {"bHDesactiveFiltre", [&](INATable* t, INAContext* c) { return t->bHDesactiveFiltre(c, L"NAME", 0); }, ""},
        {"bHLiberePosition", [&](INATable* t, INAContext* c) { return t->bHLiberePosition(c, 3); }, ""},
    };
    // After Dirty, a no-error level shows that these two also clear the earlier error while
    // answering 1.
    for (const ForwardCase& c : lenient) {
        Dirty(DriverError());
        EXPECT_EQ(1, c.call(m_pclTable, &stranger)) << c.name;
        EXPECT_EQ(NA_LEVEL_NOERROR, DriverError()->eGetErrorLevel()) << c.name;
    }

    // Whether it is open: 0, and the last error stays what it was.
    Dirty(DriverError());
    // Answers 0 without touching the error: id 17 from Dirty is still there.
    EXPECT_EQ(0, m_pclTable->bIsOpened(&stranger));
    EXPECT_EQ(17u, DriverError()->dwGetErrorId());

    // The record number: 0, its error joins the one already there.
    EXPECT_EQ(0, m_pclTable->llGetRecNum(&stranger));
    // Unlike the refused operations above, the getter appends its entry, so 17 stays the first id.
    // The added entry is found by its text and by the table name.
    EXPECT_EQ(17u, DriverError()->dwGetErrorId()) << "the earlier error stays the main one";
    EXPECT_TRUE(vxtest::ErrorHas(*DriverError(), L"IEZODIRA=6.8\r\n"));
    EXPECT_TRUE(vxtest::ErrorHas(*DriverError(), L"<CUSTOMER>"));
    // Once the earlier error is cleared, the getter's own entry is the main one: user error 19 at
    // "6.8".
    DriverError()->Reset();
    EXPECT_EQ(0, m_pclTable->llGetRecNum(&stranger));
    EXPECT_TRUE(vxtest::ErrorAt(*DriverError(), 19, L"6.8"));
    // None of the refused lookups left a driver context behind for the stranger.
    EXPECT_EQ(nullptr, Driver()->pclFindContext(&stranger)) << "the lookups made no context";
}

}  // namespace
