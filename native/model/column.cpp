// The column's construction, set-up, names and properties.
#include "native/model/column.h"

#include <cwchar>
#include <new>

#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/model/convert_variant.h"
#include "native/model/item_description.h"
#include "native/model/item_rules.h"
#include "native/model/qf_record.h"
#include "native/model/record.h"
#include "native/model/record_value.h"

// Takes one reference on the error object and one external reference on the item, each only when
// non-null; the destructor gives back exactly these.
CNAColumn::CNAColumn(CNAError* pclError, INAItemDescription* piItem) : m_piItem(piItem), m_pclError(pclError)
{
    if (m_pclError != nullptr)
        m_pclError->AddRef();
    if (m_piItem != nullptr)
        m_piItem->ExternalAddRef();
}

// Each pointer that is set gets back the one reference the column took on it. The record is
// skipped because the column never counted it.
CNAColumn::~CNAColumn()
{
    if (m_piItem != nullptr)
        m_piItem->nExternalRelease();
    if (m_pclValue != nullptr)
        REF_Release(m_pclValue);
    if (m_pclImported != nullptr)
        m_pclImported->nExternalRelease();
    if (m_pclError != nullptr)
        m_pclError->nRelease();
    if (m_pclComponents != nullptr)
        m_pclComponents->dwRelease();
}

int CNAColumn::vbInit(CNARecord* pclRecord, CNAItemDescription* pclImported)
{
    // The record is stored first because bFormatName reaches the connection through it. The
    // imported item is taken before the value is made because bInitVariant hands both items to the
    // value.
    m_pclRecord = pclRecord;
    if (!bFormatName())
        return 0;
    if (pclImported != nullptr && !bSetImportedItemDesc(pclImported))
        return 0;
    // A composite key succeeds without a value of its own. Its value is built from its components'
    // columns.
    if (bIsComposedKey())
        return 1;
    return bInitVariant(pclRecord);
}

int CNAColumn::bFormatName()
{
    CNAConnectionDescription* pclConnection = pclGetCnx();
    if (pclConnection == nullptr)
        return 0;
    // The original name is formatted only when the plain name succeeded, because && stops at the
    // first failure.
    return pclConnection->bFormatItemName(m_pclError, pszGetName(), &m_csFormatedName) &&
           pclConnection->bFormatItemName(m_pclError, pszGetOriginalName(), &m_csFormatedOriginalName);
}

int CNAColumn::bInitVariant(CNARecord* pclRecord)
{
    // The value is allocated once, on the record's connection, or on no connection without a
    // record. Later calls, such as after a type change, only retype and rebind it.
    if (m_pclValue == nullptr) {
        if (CNADriver::s_pclDriver == nullptr)
            return 0;
        m_pclValue = CNADriver::s_pclDriver->pclAllocVariant(
            m_pclError, pclRecord != nullptr ? pclRecord->pclGetConnectionNoRef() : nullptr);
        if (m_pclValue == nullptr)
            return 0;
        REF_AddRef(m_pclValue);
    }
    // A memo's value stands alone, typed as any with size 0. Any other value is bound to the
    // item's slot in the current row buffer, sized by the item.
    if (bIsMemo()) {
        m_pclValue->InitTypeVariantAny(eGetZLType(), 0);
    } else {
        CNAQFRecord* pclBuffer = pclRecord != nullptr ? pclRecord->pclGetNAQFRecord() : nullptr;
        unsigned char* pbySlot = pclBuffer != nullptr ? pclBuffer->pbyGetItemValue(m_piItem, 0) : nullptr;
        // Without a slot of its own in the row buffer the value would write
        // nowhere the host reads: no value rather than a detached one.
        if (pbySlot == nullptr || !m_pclValue->bInitTypeVariant(NA_VT_RECORD, pbySlot,
                                                                static_cast<unsigned long>(nGetItemSize()),
                                                                eGetZLType()))
            return 0;
    }
    // Both descriptions are handed over after typing, so a retyped value still knows its items.
    m_pclValue->SetItemDesc(m_piItem, m_pclImported);
    // A memo missing from the record's memo columns (index -1), or a record with no current row,
    // keeps its own value, and the call still returns 1.
    if (bIsMemo() && pclRecord != nullptr) {
        const int nMemo = nGetMemoIndice();
        CNARecordValue* pclRow = pclRecord->pclGetCurrentRecordValueNoRef();
        if (nMemo >= 0 && pclRow != nullptr)
            return pclRow->bShareMemoValue(nMemo, m_pclValue);
    }
    return 1;
}

int CNAColumn::bSetImportedItemDesc(CNAItemDescription* pclImported)
{
    // Setting the same description again leaves the counts untouched. Releasing first could
    // otherwise free the object that is about to be kept.
    if (pclImported == m_pclImported)
        return 1;
    // The new description is counted before the former one is released. The call returns 1 in
    // every case.
    if (pclImported != nullptr)
        pclImported->ExternalAddRef();
    CNAItemDescription* pclFormer = m_pclImported;
    m_pclImported = pclImported;
    if (pclFormer != nullptr)
        pclFormer->nExternalRelease();
    return 1;
}

int CNAColumn::bUpdateChangedTypeInCurrentRecord()
{
    // The item's type changed: its kind is worked out again.
    m_nKind = -1;
    // Setting the kind to -1 makes _nKind work it out again on its next call. For example, an item
    // that becomes a memo then answers KIND_MEMO instead of KIND_ZERO_DATETIME.
    return bInitVariant(m_pclRecord);
}

int CNAColumn::AddCompositeKey(CNAColumn* pclComponent)
{
    // The array is made on the first component. When it cannot be allocated, the call returns 0
    // and nothing is counted.
    if (m_pclComponents == nullptr) {
        m_pclComponents = new (std::nothrow) CColumnArray(1);
        if (m_pclComponents == nullptr)
            return 0;
        m_pclComponents->dwAddRef();
    }
    // The component is counted only after it has been appended, so a failed append leaves its
    // count as it was.
    if (!m_pclComponents->Ajoute(pclComponent))
        return 0;
    CColumnArray::_AddRef(pclComponent);
    return 1;
}

int CNAColumn::bInitVariant_NV_Any(CNAError*, CNAConvertVariant* pclValue, unsigned short nCode)
{
    if (pclValue == nullptr)
        return 0;
    const unsigned short nItemCode = eGetZLType();
    // A code of 0 uses the item's own type. A memo gets size 0, any other item its item size.
    pclValue->InitTypeVariantAny(nCode != 0 ? nCode : nItemCode,
                                 bIsMemo() ? 0 : static_cast<unsigned long>(nGetItemSize()));
    pclValue->SetItemDesc(m_piItem, m_pclImported);
    // Taking the items retypes the value to the item's type: the caller's
    // code is given back.
    if (nCode != 0 && nCode != nItemCode)
        pclValue->SetValueType(nCode);
    return 1;
}

void CNAColumn::SetAliasNomTable(const wchar_t* pszAlias, const wchar_t* pszFormatedAlias)
{
    m_csAliasNomTable.Set(pszAlias);
    m_csFormatedAliasNomTable.Set(pszFormatedAlias);
    // Clearing the cached select name makes pszGetFormatedSelectName build it again with the new
    // alias.
    m_csSelectName.Vide();
}

// --- Names and properties ----------------------------------------------------

const wchar_t* CNAColumn::pszGetName() const
{
    const wchar_t* psz = m_piItem != nullptr ? m_piItem->pszGetName() : nullptr;
    // An item with no name gives an empty string, never null, so callers can format or compare it
    // directly.
    return psz != nullptr ? psz : L"";
}

const wchar_t* CNAColumn::pszGetOriginalName() const
{
    const wchar_t* psz = m_piItem != nullptr ? m_piItem->pszGetNameInSource() : nullptr;
    // An empty name in the source counts as none. For example, "" falls back to pszGetName().
    return psz != nullptr && psz[0] != L'\0' ? psz : pszGetName();
}

const wchar_t* CNAColumn::pszGetSourceName() const
{
    const wchar_t* psz = m_piItem != nullptr ? m_piItem->pszGetSourceName() : nullptr;
    return psz != nullptr ? psz : L"";
}

int CNAColumn::nGetPhysicalIndice() const
{
    // This and the other plain delegations below dereference the item without checking it, so they
    // need a column built with a non-null item.
    return m_piItem->nGetPhysicalIndice();
}

int CNAColumn::nGetItemSize() const
{
    return m_piItem->nGetItemSize();
}

int CNAColumn::nGetValueSize() const
{
    return m_piItem->nGetTotalSize();
}

int CNAColumn::nGetLogicalSize() const
{
    return m_piItem->nGetLogicalSize(-1);
}

int CNAColumn::nGetIntegerPart() const
{
    return m_piItem->nGetIntegerPart();
}

int CNAColumn::nGetDecimalPart() const
{
    return m_piItem->nGetDecimalPart();
}

eNA_ITEMTYPE CNAColumn::eNAGetItemType() const
{
    return m_piItem->eNAGetItemType();
}

int CNAColumn::bIsComposedKey() const
{
    return m_piItem->bIsComposedKey();
}

int CNAColumn::bIsMemo() const
{
    return m_piItem->bMemo();
}

int CNAColumn::bIsMemoText() const
{
    return m_piItem->bMemoText();
}

int CNAColumn::bIsMemoBin() const
{
    return m_piItem->bMemoBinary();
}

int CNAColumn::bLiteral() const
{
    return m_piItem->bLiteral();
}

int CNAColumn::bGetDescendantComponent(int n) const
{
    return m_piItem->bGetDescendant(n);
}

unsigned short CNAColumn::eGetZLType() const
{
    return ConverteItemToZLType(m_piItem);
}

INAItemDescription* CNAColumn::piGetItem() const
{
    // The caller owns the added reference and must give it back with nExternalRelease.
    if (m_piItem != nullptr)
        m_piItem->ExternalAddRef();
    return m_piItem;
}

int CNAColumn::nGetLogicalSizeOnDatabase() const
{
    // Without a database description, these queries answer -1, 0 or NA_IT_EMPTY in turn.
    return m_pclImported != nullptr ? m_pclImported->nGetLogicalSize(-1) : -1;
}

int CNAColumn::nGetDBType() const
{
    return m_pclImported != nullptr ? m_pclImported->eNAGetDBTypeCode() : 0;
}

eNA_ITEMTYPE CNAColumn::eNAGetItemTypeOnDatabase() const
{
    return m_pclImported != nullptr ? static_cast<eNA_ITEMTYPE>(m_pclImported->eNAGetDBType(pclGetCnx())) : NA_IT_EMPTY;
}

eNA_ITEMTYPE CNAColumn::eNAGetItemTypeOnDatabaseEx() const
{
    // Unlike eNAGetItemTypeOnDatabase, this falls back to the host item's type.
    return m_pclImported != nullptr ? m_pclImported->eNAGetItemType() : eNAGetItemType();
}

int CNAColumn::bIsMemoDB() const
{
    return m_pclImported != nullptr ? m_pclImported->bMemo() : bIsMemo();
}

int CNAColumn::bGetIgnoreCase(int n) const
{
    // The database's description, when present, overrides the host's for case sensitivity.
    return m_pclImported != nullptr ? m_pclImported->bGetIgnoreCase(n) : m_piItem->bGetIgnoreCase(n);
}

int CNAColumn::bUpdatable() const
{
    // A column the server computes (a generated one) stays unwritten
    // whatever the host's own description of it says.
    if (m_piItem != nullptr && !m_piItem->bUpdatable())
        return 0;
    // This is reached only when the host item is writable or absent. The database's description
    // then decides, if it exists.
    return m_pclImported != nullptr ? m_pclImported->bUpdatable() : m_piItem->bUpdatable();
}

namespace {

// Whether the database's description of the column has the option: a
// description of the host's own knows nothing of the server's defaults or
// character sets, and a query's result describes its columns without them,
// which its items gain from their table's description.
bool bDatabaseOption(const CNAItemDescription* pclImported, const CNAItemDescription* pclItem,
                     int (CNAItemDescription::*pfnOption)() const)
{
    // Either description's flag is enough. For example, with no imported description and a driver
    // item that has the option, the answer is true.
    if (pclImported != nullptr && (pclImported->*pfnOption)())
        return true;
    return pclItem != nullptr && (pclItem->*pfnOption)();
}

}  // namespace

const CNAItemDescription* CNAColumn::_pclDriverItem() const
{
    // Asked of every column at every write: the item never changes, so it
    // is cast once.
    if (!m_bDriverItemKnown) {
        // The cast yields null for a host's item. The flag records that the cast was made, so a
        // null result is cached and not cast again at every write.
        m_pclDriverItem = dynamic_cast<const CNAItemDescription*>(m_piItem);
        m_bDriverItemKnown = true;
    }
    return m_pclDriverItem;
}

int8_t CNAColumn::_nWorkOutKind() const
{
    // Apart from the readers (column_values.cpp): not folded into each of
    // their calls, where it runs once.
    const bool bMemo = bIsMemo() != 0;
    // The composite-key bit is set whether or not the memo bit is, so a memo key gives 3.
    const bool bComposed = bIsComposedKey() != 0;
    // The zero date-time bit is set only for a DATETIME that is neither memo nor composite key. A
    // plain DATETIME gives 4, a plain text gives 0.
    const bool bZeroDateTime = !bMemo && !bComposed && eNAGetItemType() == NA_IT_DATETIME;
    return static_cast<int8_t>((bMemo ? KIND_MEMO : 0) | (bComposed ? KIND_COMPOSED_KEY : 0) |
                               (bZeroDateTime ? KIND_ZERO_DATETIME : 0));
}

int CNAColumn::bServerDefault() const
{
    return bDatabaseOption(m_pclImported, _pclDriverItem(), &CNAItemDescription::bServerDefault);
}

int CNAColumn::bTextBeyondLatin1() const
{
    return bDatabaseOption(m_pclImported, _pclDriverItem(), &CNAItemDescription::bTextBeyondLatin1);
}

bool CNAColumn::bTextItem() const
{
    const eNA_ITEMTYPE eType = eNAGetItemType();
    return eType == NA_IT_TEXTE || eType == NA_IT_MEMOTEXTE || eType == NA_IT_CHAR;
}

int CNAColumn::bTextNarrowed() const
{
    // Any item other than text, memo text or character is never narrowed.
    if (!bTextItem())
        return 0;
    if (bTextBeyondLatin1())
        return 1;
    const CNAConnectionDescription* pclConnection = pclGetCnx();
    // Code page 65001 is UTF-8. The collation prefix is compared without regard to case over its
    // first 7 characters, so "Latin1_General_CS" matches as "latin1_swedish_ci" does.
    return pclConnection != nullptr && pclConnection->nGetClientTextCodePage() == 65001 &&
           wcsncasecmp(pszGetCollation(), L"latin1_", 7) == 0;
}

int CNAColumn::bFilledAtAdd() const
{
    return bDatabaseOption(m_pclImported, _pclDriverItem(), &CNAItemDescription::bFilledAtAdd);
}

int CNAColumn::bFilledAtModify() const
{
    return bDatabaseOption(m_pclImported, _pclDriverItem(), &CNAItemDescription::bFilledAtModify);
}

int CNAColumn::bRowVersioned() const
{
    return bDatabaseOption(m_pclImported, _pclDriverItem(), &CNAItemDescription::bRowVersioned);
}

int CNAColumn::bNullStoredOtherwise() const
{
    // A column that takes no NULL on the database answers 1 without asking its descriptions for
    // the option.
    return !bIsNullableOnDataBase() ||
           bDatabaseOption(m_pclImported, _pclDriverItem(), &CNAItemDescription::bNullStoredOtherwise);
}

const wchar_t* CNAColumn::pszGetCollation() const
{
    // An empty collation in the imported description does not count. The driver item's collation
    // is used instead, and "" for a host's item.
    if (m_pclImported != nullptr && m_pclImported->pszGetCollation()[0] != L'\0')
        return m_pclImported->pszGetCollation();
    const CNAItemDescription* pclItem = _pclDriverItem();
    return pclItem != nullptr ? pclItem->pszGetCollation() : L"";
}

uint32_t CNAColumn::nGetSortWeightBytes(uint32_t (*pfnRule)(const wchar_t* pszType)) const
{
    const CNAItemDescription* pclItem = _pclDriverItem();
    if (pclItem != nullptr)
        return pclItem->nGetSortWeightBytes(pfnRule);
    // A host's item has no stored answer, so the rule runs at every call. It may receive null when
    // there is no item.
    return pfnRule(m_piItem != nullptr ? m_piItem->pszGetDBType() : nullptr);
}

int CNAColumn::bIsAutoIncrementOnDataBase() const
{
    return NA_bIsIdAutoItem(m_pclImported);
}

int CNAColumn::bIsIdAuto() const
{
    return NA_bIsIdAutoItem(m_piItem);
}

int CNAColumn::bBinaryString() const
{
    return eNAGetItemType() == NA_IT_BINAIRE;
}

int CNAColumn::bIsUnique() const
{
    // Being unique in either description is enough.
    return m_piItem->bUnique() || (m_pclImported != nullptr && m_pclImported->bUnique());
}

int CNAColumn::bPrimary() const
{
    // An auto identifier counts as primary even when neither description marks it.
    return bIsIdAuto() || m_piItem->bPrimary() || (m_pclImported != nullptr && m_pclImported->bPrimary());
}

int CNAColumn::bIsNullable() const
{
    // Items above version 8 state their own NULL constraint. Older ones take NULL unless they are
    // primary or an auto identifier.
    if (m_piItem->nGetVersion() > 8)
        return m_piItem->vbConstraintNullAllowed();
    return !(m_piItem->bPrimary() || bIsIdAuto());
}

int CNAColumn::bIsNullableOnDataBase() const
{
    // Only the database's NOT NULL option decides when an imported description exists.
    if (m_pclImported != nullptr)
        return !(m_pclImported->dwGetOptions() & NA_OPT_NOT_NULL);
    return bIsNullable();
}

int CNAColumn::bUniqueNotNull() const
{
    return NA_bUniqueNotNull(m_piItem) || NA_bUniqueNotNull(m_pclImported);
}

int CNAColumn::eGetTypeColonne() const
{
    // Without a record, or when the record disables column kinds, every column reads as plain (0).
    if (m_pclRecord == nullptr || !m_pclRecord->bColumnKindsEnabled())
        return 0;
    // The kind is what the completion of a query's description recorded in
    // the driver's own item; a host's item has none.
    const CNAItemDescription* pclItem = _pclDriverItem();
    return pclItem != nullptr ? static_cast<int>(pclItem->dwGetCalculValue()) : 0;
}

int CNAColumn::bSourceIsQuery() const
{
    return m_pclRecord != nullptr ? m_pclRecord->bSourceIsQuery() : 0;
}

CNAConnectionDescription* CNAColumn::pclGetCnx() const
{
    return m_pclRecord != nullptr ? m_pclRecord->pclGetConnectionNoRef() : nullptr;
}

const wchar_t* CNAColumn::pszGetTableName() const
{
    return m_pclRecord != nullptr ? m_pclRecord->pszGetTableName() : L"";
}

CSQLParserInfo* CNAColumn::pclGetSourceQueryNoRef() const
{
    return m_pclRecord != nullptr ? m_pclRecord->pclGetSourceQueryNoRef() : nullptr;
}

const wchar_t* CNAColumn::pszGetAliasNomTable() const
{
    return m_csAliasNomTable.pszGet();
}

const wchar_t* CNAColumn::pszGetFormatedAliasNomTable() const
{
    return m_csFormatedAliasNomTable.pszGet();
}

const wchar_t* CNAColumn::pszGetFormatedSelectName(int bFlag)
{
    // A cached name is returned as it is, so bFlag matters only on the first build after
    // SetAliasNomTable clears it.
    if (m_csSelectName.nTaille() > 0)
        return m_csSelectName.pszGet();
    if (bFlag) {
        m_csSelectName = m_csFormatedName;
        return m_csSelectName.pszGet();
    }
    m_csSelectName.Vide();
    // For a query's column the prefix is the formatted alias, else the source table's formatted
    // name. For example, alias t and original name c give t.c. A table's column gets no prefix.
    if (bSourceIsQuery()) {
        CTString csTable(pszGetFormatedAliasNomTable());
        const wchar_t* pszSource = pszGetSourceName();
        CNAConnectionDescription* pclConnection = pclGetCnx();
        if (csTable.nTaille() == 0 && pszSource[0] != L'\0' && pclConnection != nullptr &&
            !pclConnection->bFormatTableName(m_pclError, pszSource, &csTable))
            csTable.Vide();
        if (csTable.nTaille() > 0) {
            m_csSelectName = csTable;
            m_csSelectName.Add(L'.');
        }
    }
    m_csSelectName.Add(m_csFormatedOriginalName.pszGet());
    return m_csSelectName.pszGet();
}

CNAColumn* CNAColumn::_pclComponentColumn(int n) const
{
    if (m_pclRecord == nullptr)
        return nullptr;
    INAItemDescription* piComponent = m_piItem->piGetItemComponent(n);
    if (piComponent == nullptr)
        return nullptr;
    CNAColumn* pclColumn = m_pclRecord->pclGetColumnNoRef(piComponent);
    // The component's external reference is released at once. The returned column is not counted
    // and lives as long as the record does.
    piComponent->nExternalRelease();
    return pclColumn;
}

int CNAColumn::bIsComposedKeyComponent(const CNAColumn* pclColumn) const
{
    if (pclColumn == nullptr)
        return 0;
    const int nCount = m_piItem->nGetNumComponents();
    // Components are numbered from 1 through the count inclusive, as _pclComponentColumn expects.
    for (int n = 1; n <= nCount; ++n) {
        if (_pclComponentColumn(n) == pclColumn)
            return 1;
    }
    return 0;
}

int CNAColumn::nGetMemoIndice() const
{
    if (m_pclRecord == nullptr)
        return -1;
    const CColumnArray* pclMemos = m_pclRecord->pclGetTabColumnMemo();
    // The record's memo array is read without a null check, so a record must always supply one.
    // The index is the column's position in that array.
    for (int i = 0; i < pclMemos->nGetNbElement(); ++i) {
        if ((*pclMemos)[i] == this)
            return i;
    }
    return -1;
}

unsigned char* CNAColumn::pGetValuePtr(CNAQFRecord* pclBuffer) const
{
    // A null buffer means the record's current row. The result is null when there is no record
    // either.
    if (pclBuffer == nullptr)
        pclBuffer = _pclCurrentBuffer();
    return pclBuffer != nullptr ? pclBuffer->pbyGetItemValue(m_piItem, 0) : nullptr;
}

unsigned char* CNAColumn::pGetValuePtr(CNARecord* pclRecord) const
{
    // A null record means the column's own record.
    if (pclRecord == nullptr)
        pclRecord = m_pclRecord;
    return pGetValuePtr(pclRecord != nullptr ? pclRecord->pclGetNAQFRecord() : nullptr);
}

CNAConvertVariant* CNAColumn::pclGetNAValue()
{
    return m_pclValue;
}

CNAConvertVariant* CNAColumn::pclGetVariantClone()
{
    // The clone is not counted for the caller, and it is null when no value was made.
    return m_pclValue != nullptr ? m_pclValue->pclGetCloneVariant() : nullptr;
}

int CNAColumn::bValueIsUnreadYet() const
{
    // The value is unread only while its type is the NA_VT_ANY_UNREAD marker that
    // SetValueIsUnreadYet sets.
    return m_pclValue != nullptr && m_pclValue->eGetVarType() == NA_VT_ANY_UNREAD;
}

CNAQFRecord* CNAColumn::_pclCurrentBuffer() const
{
    // Both buffer accessors answer null when the column has no record, which callers such as
    // pGetValuePtr pass on.
    return m_pclRecord != nullptr ? m_pclRecord->pclGetNAQFRecord() : nullptr;
}

CNAQFRecord* CNAColumn::_pclOriginalBuffer() const
{
    return m_pclRecord != nullptr ? m_pclRecord->pclGetOriginalNAQFRecord() : nullptr;
}
