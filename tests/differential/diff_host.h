#pragma once

// The host's side of the differential test: the built vxmysql.so loaded
// beside the stand-in host module and started in the host's order, as the
// stand-in host program does (tests/host/road/), and called only by
// virtual-table slot. A session is one connection description with its
// keys, one context, and one data source open in it: a table, or a host
// query parsed by the stand-in of the host's SQL module (or sent as
// written). Every answer is the driver's; a failed call's error is read
// where the host reads it (the table's error through the context, else the
// driver's).
#include <memory>
#include <string>
#include <vector>

#include "native/driver/na_forward.h"
#include "tests/differential/diff_case.h"
#include "tests/host/db/standin_connection_description.h"
#include "tests/host/db/standin_context.h"
#include "tests/host/db/standin_driver_caller.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_tab_val_parser.h"
#include "tests/host/module/standin_host_loader.h"

namespace diff {

struct ServerSettings
{
    std::string sDriverPath;
    std::string sHostPath;
    std::string sSocket;
    unsigned nPort = 0;
    std::string sUser;
    std::string sPassword;
    std::string sDatabase;
};

std::wstring Wide(const std::string& sUtf8);
std::string Utf8(const std::wstring& s);
// A host value as the host gives it: a text, or its NULL or a binary
// item's bytes, as marked (kHostNull, HostBytes).
CAny HostValue(const std::string& sValue);

class Host
{
public:
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host() { End(); }

    bool bStart(const ServerSettings& settings, std::string* psWhy);
    void End();

    // A session: the connection with these keys, a context of its own.
    bool bOpen(const Connection& connection, std::string* psWhy);
    bool bOpenTable(const std::string& sTable, std::string* psWhy);
    // The query under one name: run again, it keeps its name, and its
    // parameters (":name" in the text, each with the integer bound to it)
    // may hold other values.
    bool bRunQuery(const std::string& sText, QuerySpec::Way way,
                   const std::vector<std::pair<std::string, long long>>& parameters, std::string* psWhy);
    // Closes what the session opened and gives back every reference.
    void Close();

    // A second data access on the session's connection, a context of its
    // own: the table opened again, or a query run under another name (the
    // case's way, or slot 16 in mode 8: a query the host runs to modify its
    // table). The calls after UseSecond(true) go to it, until
    // UseSecond(false); CloseSecond gives it back.
    bool bOpenSecondTable(const std::string& sTable, std::string* psWhy);
    bool bRunSecondQuery(const std::string& sText, QuerySpec::Way way, std::string* psWhy);
    void UseSecond(bool bSecond);
    void CloseSecond();
    // A text the host sends as written (slot 16, mode 4) on a context of its
    // own: SAVEPOINT, ROLLBACK TO SAVEPOINT, ROLLBACK. The driver's answer;
    // a failure's error in *pnId and *psError.
    int RunText(const std::string& sText, unsigned* pnId, std::string* psError);

    // The operations, each the driver's answer (1 done, 0 failed).
    int Read(const std::string& sItem, int nDirection);  // 0 first, 1 last, 2 next, 3 previous
    int Search(const std::string& sItem, const std::string& sValue, bool bExact, bool bForward);
    int Filter(const std::string& sItem, const std::string& sLow, const std::string& sHigh);
    int FilterOff(const std::string& sItem);
    int Count(long* pnCount);
    // bHEnDehors and bEvalHTrouve; false when either call failed.
    bool bOut(const std::string& sItem, bool* pbOut);
    bool bFound(const std::string& sItem, bool* pbFound);
    // The record's rid (-1 when undefined), read through the record buffer.
    bool bRid(int* pnRid);
    // The record's value of the item, as the host's text ("(null)").
    bool bText(const std::string& sItem, std::string* psText);
    // The record's value of each item as the host reads it: "NULL", a
    // binary value in hexadecimal, else its text; a memo by its memo index.
    bool bValues(const std::vector<std::string>& items, std::vector<std::string>* pValues);
    // Sets items of the record buffer to texts.
    bool bSet(const std::vector<std::pair<std::string, std::string>>& values);
    int Add();
    int Modify();
    int Write();
    int Delete();
    long RecordNumber();
    int ReadRecord(long nRecord);
    // Whether the source has an item of that name.
    bool bHasItem(const std::string& sItem);

    // The last error the host reads: its number and text; false when there
    // is no error object or its text is empty.
    bool bError(unsigned* pnId, std::string* psText);
    // The driver's own last error, where a call of the driver (a
    // transaction's) leaves it.
    bool bDriverError(unsigned* pnId, std::string* psText);
    // The error id of the last query run that failed (0: none).
    unsigned nLastRunError() const { return m_nRunError; }

    // The generator's further operations (diff_host_ops.cpp): saved
    // positions, a delete by record number, the connection's transaction.
    int SavePosition(const std::string& sItem, int* pnPosition);
    int ReturnToPosition(int nPosition, bool bKeep);
    int FreePosition(int nPosition);
    int DeleteRecord(long nRecord);
    int Transaction(int nAction);  // 0 begin, 1 commit, 2 roll back

private:
    // What one data access holds: its context, its table object (a table
    // opened, or a query's result) and the items asked of it.
    struct Access
    {
        std::unique_ptr<StandinContext> context;
        INATable* piTable = nullptr;
        bool bTableOpen = false;
        bool bQuery = false;
        INADataSourceDescription* piSource = nullptr;
        std::vector<std::pair<std::string, INAItemDescription*>> items;
        std::vector<std::pair<std::string, int>> memoIndexes;
        std::wstring sQueryName;
    };
    // Exchanges the active data access's members with the other's.
    void SwapAccess();
    // Closes the active data access and gives back its references.
    void CloseAccess();
    bool bOpenTableHere(const std::string& sTable, std::string* psWhy);
    INAItemDescription* piItem(const std::string& sItem);
    INADataSourceDescription* piDescribe(const std::wstring& sTable);
    // The item's memo index, -1 when it is no memo.
    int nMemoIndex(const std::string& sItem);

    ServerSettings m_settings;
    std::unique_ptr<StandinHostModule> m_host;
    void* m_hDriver = nullptr;
    std::unique_ptr<StandinDriverCaller> m_caller;
    bool m_bStarted = false;
    INADriver* m_piDriver = nullptr;

    // The session.
    std::unique_ptr<StandinConnectionDescription> m_connection;
    std::wstring m_sUser, m_sPassword, m_sDatabase, m_sExtended;
    bool m_bConnectionOpen = false;
    std::unique_ptr<StandinContext> m_context;
    unsigned long m_nContexts = 0;
    INATable* m_piTable = nullptr;
    bool m_bTableOpen = false;
    bool m_bQuery = false;
    INADataSourceDescription* m_piSource = nullptr;
    std::vector<std::pair<std::wstring, INADataSourceDescription*>> m_descriptions;
    std::vector<std::pair<std::string, INAItemDescription*>> m_items;
    std::vector<INAItemDescription*> m_catalogItems;
    std::vector<std::pair<std::string, int>> m_memoIndexes;
    std::unique_ptr<StandinParsedQuery> m_parsed;
    // The parameters' values of a query sent as written.
    std::unique_ptr<StandinTabValParser> m_clauses;
    // The parses of the query's former runs, kept until the session ends:
    // what the driver built from them may still hold them.
    std::vector<std::unique_ptr<StandinParsedQuery>> m_formerParsed;
    std::vector<std::unique_ptr<StandinTabValParser>> m_formerClauses;
    std::wstring m_sQueryName = L"Q";
    unsigned m_nRunError = 0;
    // The data access not in use, and whether the second is.
    Access m_other;
    bool m_bSecond = false;
    // The host's texts: their context, parses and the tables they gave.
    std::unique_ptr<StandinContext> m_textContext;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_textParsed;
    std::vector<INATable*> m_textTables;
};

}  // namespace diff
