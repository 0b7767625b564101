// The data access's construction and end, its reset and close, its current
// record buffer, and what the registries ask of it.
#include "native/access/data_access.h"

#include <new>

#include "native/access/held_references.h"
#include "native/access/id_auto.h"
#include "native/access/statement.h"
#include "native/access/table.h"
#include "native/access/write_span.h"
#include "native/driver/connection_description.h"
#include "native/driver/context.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/model/convert_variant.h"
#include "native/model/data_source_description.h"
#include "native/model/na_data_source_description.h"
#include "native/model/qf_record.h"
#include "native/model/record.h"
#include "native/model/record_cache_position.h"
#include "native/model/record_id.h"
#include "native/model/table_cache.h"
#include "native/sql/filter.h"
#include "native/sql/sql_parser_info.h"

// Every argument may be null, and each step below checks the pointer it uses; the access mode
// starts at the enumeration's value 1 until bHMode sets another.
CNADataAccess::CNADataAccess(INADataSourceDescription* piSource, CNAConnectionDescription* pclConnection,
                             CNAError* pclError)
    : m_pclError(pclError), m_pclConnection(pclConnection), m_eAccessMode(static_cast<_eNA_HMODE>(1))
{
    // With nothrow a failed allocation leaves the record-save cache null, which _ResetRecordCache
    // skips.
    m_pclRecordSaves = new (std::nothrow) CNARecordCachePosition;
    if (m_pclRecordSaves != nullptr) {
        REF_AddRef(m_pclRecordSaves);
        m_pclRecordSaves->SetGrowStep(50, 0);
    }
    // The source is not taken here (null first argument): _SetDataSource takes it just after, so
    // the source is held through NA_ReplaceHeldSource like every later replacement.
    NA_TakeHeldReferences(nullptr, m_pclConnection, m_pclError);
    // Every data access of the connection weighs what an undo undoes.
    if (m_pclConnection != nullptr)
        m_pclConnection->_RegisterDataAccess(this);
    _SetDataSource(piSource);
    // Formatted once, at construction: pszGetFormattedDBTableName keeps this text even after the
    // source is reset. The result is ignored, so a failed format leaves the name as it was.
    if (m_piSource != nullptr && m_pclConnection != nullptr)
        (void)m_pclConnection->bFormatTableName(nullptr, pszGetDBTableName(), &m_csDBTableName);
}

CNADataAccess::~CNADataAccess()
{
    // Cleared first, so the process-wide pointer never names an object being destroyed.
    if (CNATable::gpclLastDataAccess == this)
        CNATable::gpclLastDataAccess = nullptr;
    // Leaving the span before anything is released keeps an undo of that span from reaching this
    // object while it is torn down.
    if (m_pclWriteSpan != nullptr)
        m_pclWriteSpan->Remove(this);
    // Statements, row states and positions give their record saves back to
    // the cache while they close and go: it is released only after them.
    _ResetDataAccess();
    NA_ReplaceHeld(m_pclRecordSaves, static_cast<CNARecordCachePosition*>(nullptr));
    // Unregistered only after the reset, so the connection still lists it while its statements and
    // positions close.
    if (m_pclConnection != nullptr)
        m_pclConnection->_UnregisterDataAccess(this);
    // _ResetDataAccess has already replaced the source with null, so only the connection and error
    // references taken at construction are given back here.
    NA_GiveBackHeldReferences(m_piSource, m_pclConnection, m_pclError);
}

void CNADataAccess::_SetDataSource(INADataSourceDescription* piSource)
{
    NA_ReplaceHeldSource(m_piSource, piSource);
}

// Leaves the current record, record saves and data source in place; _ResetDataAccess releases
// those after calling this.
void CNADataAccess::_Close()
{
    _FreeTableCache();
    _DeleteAllPosition();
    _CloseAllStatement();
    _SetExecutionStatement(nullptr);
    // Cleared last: from here bGetRecord and bSetRecord refuse the closed data access.
    m_bOpened = 0;
}

int CNADataAccess::bHFerme()
{
    _Close();
    return 1;
}

// Empties the cache but keeps the cache object, so later saves go into the same one.
void CNADataAccess::_ResetRecordCache()
{
    if (m_pclRecordSaves != nullptr)
        m_pclRecordSaves->SupprimeTout();
}

void CNADataAccess::_ResetDataAccess()
{
    _Close();
    _DropRunRows();
    NA_ReplaceHeld(m_pclLatestFilter, static_cast<CNAFilter*>(nullptr));
    // The current save is released by number while the cache still holds it, before
    // _ResetRecordCache empties it; -1 marks it gone so a second reset releases nothing twice.
    if (m_nCurrentRecordSaveID != -1) {
        (void)nReleaseRecordSave(m_nCurrentRecordSaveID);
        m_nCurrentRecordSaveID = -1;
    }
    _ResetRecordCache();
    NA_ReplaceHeld(m_pclSourceQuery, static_cast<CSQLParserInfo*>(nullptr));
    _FreeCurrentRecord();
    _SetDataSource(nullptr);
    NA_ReplaceHeldSource(m_piSourceForQF, nullptr);
    // The member is cleared before the release, so nothing reached from nExternalRelease sees a
    // pointer to it.
    if (m_pclImported != nullptr) {
        CNADataSourceDescription* pclImported = m_pclImported;
        m_pclImported = nullptr;
        pclImported->nExternalRelease();
    }
}

int CNADataAccess::bHMode(_eNA_HMODE eMode)
{
    // Any mode is stored without a check.
    m_eAccessMode = eMode;
    return 1;
}

const wchar_t* CNADataAccess::pszGetLogicalName() const
{
    const wchar_t* pszName = m_piSource != nullptr ? m_piSource->pszGetLogicalName() : nullptr;
    // Never null: callers such as bGetRecord pass the name straight into error messages.
    return pszName != nullptr ? pszName : L"";
}

const wchar_t* CNADataAccess::pszGetDBTableName() const
{
    const wchar_t* pszName = m_piSource != nullptr ? m_piSource->pszGetDBTableName() : nullptr;
    return pszName != nullptr ? pszName : L"";
}

INADataSourceDescription* CNADataAccess::piGetDataSourceDescription() const
{
    // The added reference is the caller's; null comes back with nothing added.
    if (m_piSource != nullptr)
        m_piSource->ExternalAddRef();
    return m_piSource;
}

INADataSourceDescription* CNADataAccess::piGetDataSourceDescriptionForQF()
{
    if (!m_bQuery)
        return piGetDataSourceDescription();
    // The clone is made once and kept until _ResetDataAccess replaces it with null.
    if (m_piSourceForQF == nullptr) {
        // A source that is not of the driver's own description class cannot be cloned, and yields
        // null.
        auto* pclSource = dynamic_cast<CNADataSourceDescription*>(m_piSource);
        CNADataSourceDescription* pclClone =
            pclSource != nullptr ? pclSource->pclGetCloneDataSourceDescription(CNAItemDescription::CLONE_ALL_KEYS)
                                 : nullptr;
        // Nothing is kept on failure, so the next call tries the clone again.
        if (pclClone == nullptr)
            return nullptr;
        NA_ReplaceHeldSource(m_piSourceForQF, pclClone);
    }
    // This reference is the caller's, besides the one the member holds.
    m_piSourceForQF->ExternalAddRef();
    return m_piSourceForQF;
}

CNADataSourceDescription* CNADataAccess::pclGetImportedDataSourceDesc() const
{
    if (m_pclImported != nullptr)
        m_pclImported->ExternalAddRef();
    return m_pclImported;
}

void CNADataAccess::_SetAliasNameFromContext()
{
    const wchar_t* pszName = m_pclContext != nullptr ? m_pclContext->pszGetNextLogicalName() : nullptr;
    // The context's next logical name wins when it is not empty; else the data source's logical
    // name, which may itself be empty.
    m_csAliasName.Set(pszName != nullptr && pszName[0] != 0 ? pszName : pszGetLogicalName());
}

CNARecord* CNADataAccess::pclGetCurrentRecord() const
{
    // An internal reference, unlike the external ones handed out for descriptions and record
    // buffers.
    if (m_pclCurrentRecord != nullptr)
        REF_AddRef(m_pclCurrentRecord);
    return m_pclCurrentRecord;
}

void CNADataAccess::_SetCurrentRecord(CNARecord* pclRecord)
{
    NA_ReplaceHeld(m_pclCurrentRecord, pclRecord);
}

int CNADataAccess::bGetRecord(CNAQFRecord** ppclRecord) const
{
    // Never 0 without an error the host can read.
    if (!m_bOpened) {
        CNAError::g_RaiseSiteError(m_pclError, NASite::kRecordOfTableNotOpened, m_pclConnection, pszGetLogicalName(),
                                   nullptr, pszGetLogicalName());
        return 0;
    }
    CNAQFRecord* pclBuffer = m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetNAQFRecord() : nullptr;
    // A null output pointer and a missing buffer raise the same error.
    if (ppclRecord == nullptr || pclBuffer == nullptr) {
        CNAError::g_RaiseSiteError(m_pclError, NASite::kNoRecordToCopy, m_pclConnection, pszGetLogicalName(), nullptr,
                                   pszGetLogicalName());
        return 0;
    }
    // The caller owns this reference; bSetRecord drops one, so a read then write through the pair
    // balances.
    pclBuffer->ExternalAddRef();
    *ppclRecord = pclBuffer;
    return 1;
}

int CNADataAccess::bSetRecord(CNAQFRecord* pclRecord)
{
    // Returns 0 without raising an error, unlike bGetRecord.
    if (pclRecord == nullptr || !m_bOpened || m_pclCurrentRecord == nullptr)
        return 0;
    const int bCopied = m_pclCurrentRecord->bSetNAQFRecord(pclRecord);
    // Once the copy was tried, the reference is dropped whatever bCopied says.
    pclRecord->nExternalRelease();
    return bCopied;
}

CNACommand* CNADataAccess::pclAllocCommand(CNAError* pclError)
{
    // Each factory goes through the process-wide driver; without a driver it returns null and
    // raises no error.
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    return pclDriver != nullptr ? pclDriver->pclAllocCommand(pclError, m_pclConnection) : nullptr;
}

CNAStatement* CNADataAccess::_pclAllocStatement(CNADataAccess* pclDataAccess, CNAError* pclError)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    return pclDriver != nullptr ? pclDriver->pclAllocStatement(pclDataAccess, m_pclConnection, pclError) : nullptr;
}

CNADataSourceDescription* CNADataAccess::_pclAllocDataSource(CNAConnectionDescription* pclConnection,
                                                             CNAError* pclError)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    return pclDriver != nullptr ? pclDriver->pclAllocDataSourceDescription(pclConnection, pclError) : nullptr;
}

CNARecord* CNADataAccess::_pclAllocRecord(CNAError* pclError)
{
    // The record gets the error object passed in, which need not be this data access's own.
    return new (std::nothrow) CNARecord(pclError, this);
}

CNAIDAuto* CNADataAccess::_pclAllocIDAuto()
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    return pclDriver != nullptr ? pclDriver->pclAllocIDAuto() : nullptr;
}

CNARecordId* CNADataAccess::pclAllocRecordID(const CNARecordValue* pclRow) const
{
    // eEvaluateRecordIdType is slot 46, so a derived driver's override picks the kind here.
    switch (eEvaluateRecordIdType()) {
    case NA_RECORDID_VALUES:
        return new (std::nothrow) CNARecordId_RecordValues(pclRow);
    case NA_RECORDID_ROWID: {
        CNADriver* pclDriver = CNADriver::s_pclDriver;
        CNAConvertVariant* pclValue =
            pclDriver != nullptr ? pclDriver->pclAllocVariantRowID(m_pclError, m_pclConnection) : nullptr;
        if (pclValue == nullptr)
            return nullptr;
        // The row id takes the value holder; when the id cannot be allocated the holder is deleted
        // here instead.
        CNARecordId* pclId = new (std::nothrow) CNARecordId_RowId(pclValue);
        if (pclId == nullptr)
            delete pclValue;
        return pclId;
    }
    default:
        return nullptr;
    }
}
