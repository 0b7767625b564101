// The SQL command: life cycle, text, parameters, output columns, query
// kinds, parameter classes and the dump.
#include "native/sql/command.h"

#include <climits>
#include <new>

#include "common/text/str_compare.h"
#include "common/text/string_concat_aw_map.h"

#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/column_null_exclusions.h"
#include "native/model/convert_variant.h"
#include "native/model/record.h"
#include "native/model/variant_any.h"
#include "native/model/zl_type_groups.h"
#include "native/driver/wide_text_value.h"
#include "native/sql/command_text.h"
#include "native/sql/sql_lexis.h"
#include "native/sql/sql_parser_info.h"

namespace {

// The builders' code pages: the 8-bit side in the client text's code page
// (-2 there makes the wide side the master), 8-bit input in the runtime's.
// A connection that has not said its client code page yet gets a wide
// master, which any later code page can be rendered from.
void SetConnectionCodePages(CTStringConcatAW& clText, const CNAConnectionDescription* pclConnection)
{
    int nMaster = pclConnection != nullptr ? pclConnection->nGetClientTextCodePage() : -2;
    if (nMaster == -1)
        nMaster = -2;
    const int nInput = pclConnection != nullptr ? pclConnection->nGetRuntimeCodePage() : -1;
    // A null connection also gives -1 for the input page, next to the wide master.
    clText.SetCodePages(static_cast<unsigned>(nMaster), static_cast<unsigned>(nInput));
}

}  // namespace

CNACommand::CNACommand(CNAError* pclError, CNAConnectionDescription* pclConnection)
    : m_pclError(pclError), m_pclConnection(pclConnection)
{
    // The command holds one reference on its error object and one on its connection. Kind 5, the
    // kind column_set_text.cpp compares against as MySQL, sets m_nOption to 1.
    if (m_pclError != nullptr)
        m_pclError->AddRef();
    if (m_pclConnection != nullptr) {
        REF_AddRef(m_pclConnection);
        m_nOption = m_pclConnection->nGetDBKind() == 5 ? 1 : 0;
    }
    // All four builders take the connection's code pages once, here, before any text is added to
    // them.
    SetConnectionCodePages(m_clOriginal, m_pclConnection);
    SetConnectionCodePages(m_clAdditionalSelect, m_pclConnection);
    SetConnectionCodePages(m_clFormated, m_pclConnection);
    SetConnectionCodePages(m_clDump, m_pclConnection);
}

// --- Text ---------------------------------------------------------------------

unsigned long CNACommand::nGetOriginalLength() const
{
    // m_nOriginalChars caches the character count of the original text, with -1 meaning unknown.
    // It is recounted here only when unknown, because parameter positions are measured in
    // characters and it is asked often.
    if (m_nOriginalChars < 0)
        m_nOriginalChars = m_clOriginal.nGetNbCar();
    return static_cast<unsigned long>(m_nOriginalChars);
}

long CNACommand::_nOriginalMasterLength() const
{
    // The length is in the master side's own units: wide characters for a wide master, bytes
    // otherwise. _AfterOriginalAppend needs the value from before the append in these units.
    return m_clOriginal.bMaitreLarge() ? m_clOriginal.nGetLongueurW() : m_clOriginal.nGetLongueurA();
}

void CNACommand::_AfterOriginalAppend(long nMasterBefore)
{
    // An unknown count stays unknown until nGetOriginalLength recounts it.
    if (m_nOriginalChars < 0)
        return;
    // After a failed append the builder's count is no longer trusted, so the cache is dropped.
    if (m_clOriginal.bEchec()) {
        m_nOriginalChars = -1;
        return;
    }
    if (m_clOriginal.bMaitreLarge()) {
        m_nOriginalChars = m_clOriginal.nGetLongueurW();
        return;
    }
    // The characters of the bytes appended, counted alone: an append ends
    // on a whole character. Code pages whose characters are found only
    // through the whole wide text are counted again when asked.
    const unsigned nCodePage = m_clOriginal.nGetCodePageMaitre();
    // 65001 is UTF-8; single-byte code pages are also counted in place. Any other multi-byte code
    // page drops the cache.
    if (nCodePage != 65001 && !CCarteMaitreA::s_bUnOctetParCar(nCodePage)) {
        m_nOriginalChars = -1;
        return;
    }
    const char* psz = m_clOriginal.pszGetA();
    const long nAfter = m_clOriginal.nGetLongueurA();
    // Names, keywords and numbers are mostly ASCII: one character a byte
    // on every code page counted here.
    long nAscii = nMasterBefore;
    // For example, appending "id=" after 10 bytes gives nMasterBefore 10 and nAfter 13; all three
    // bytes are below 0x80, so the count grows by 3.
    while (nAscii < nAfter && static_cast<unsigned char>(psz[nAscii]) < 0x80)
        ++nAscii;
    if (nAscii == nAfter) {
        m_nOriginalChars += nAfter - nMasterBefore;
        return;
    }
    // Only the appended bytes are decoded, so in UTF-8 an "é" of two bytes adds 1 to the count.
    const CCarteMaitreA clAppended(psz + nMasterBefore, nAfter - nMasterBefore, nullptr, 0, nCodePage);
    m_nOriginalChars += clAppended.nNbCar();
}

int CNACommand::bComplete(const wchar_t* pszText, unsigned long nLength)
{
    // No text adds nothing, whatever length comes with it.
    if (pszText == nullptr)
        return 1;
    // Casting to long turns the (unsigned long)-1 from _bAddColumnInSelect back into -1. That is
    // the same length the dump passes for whole strings.
    const long nLen = static_cast<long>(nLength);
    // The formatted text is mirrored only while it is kept as written and has already been
    // started; the original text is always appended.
    if (m_bAsWritten && !bBuilderEmpty(m_clFormated))
        m_clFormated.Add(pszText, nLen);
    const long nBefore = _nOriginalMasterLength();
    m_clOriginal.Add(pszText, nLen);
    _AfterOriginalAppend(nBefore);
    return 1;
}

int CNACommand::bCompleteFromText(const wchar_t* pszText, unsigned long nText, unsigned long nFrom,
                                  unsigned long nTo)
{
    // A null text or an empty or out-of-range span adds nothing but still reports success.
    if (pszText == nullptr || nTo > nText || nFrom >= nTo)
        return 1;
    m_bHostText = 1;
    const int bDone = bComplete(pszText + nFrom, nTo - nFrom);
    // When the span reaches the text's end and that end is a line comment under the current SQL
    // mode, a newline is added. Without it, text appended later would fall inside the comment.
    if (nTo == nText && nText <= static_cast<unsigned long>(LONG_MAX) &&
        NA_bEndsInLineComment(pszText, static_cast<long>(nText), nGetSqlMode()))
        return bDone && bComplete(L"\n", 1);
    return bDone;
}

int CNACommand::bCompleteWithNumber(int n)
{
    const long nBefore = _nOriginalMasterLength();
    m_clOriginal.AddNumber(n);
    _AfterOriginalAppend(nBefore);
    return 1;
}

int CNACommand::bSetInternalQuery(const wchar_t* pszText, unsigned long nLength)
{
    m_bHostText = 1;
    const int bDone = bComplete(pszText, nLength);
    // Mode 3 is what bAddSelectColumns later passes to bMustDefine to choose the columns.
    m_nColumnSelectionMode = 3;
    return bDone;
}

void CNACommand::_CompleteFormatedSQL(const wchar_t* pszText, long nLength)
{
    m_clFormated.Add(pszText, nLength);
}

void CNACommand::Insert(unsigned long nPosition, const wchar_t* pszText)
{
    // The position is in characters and is clamped to the end, so a position past the end appends.
    if (pszText == nullptr || pszText[0] == L'\0')
        return;
    const unsigned long nBefore = nGetOriginalLength();
    if (nPosition > nBefore)
        nPosition = nBefore;
    if (m_bAsWritten && !bBuilderEmpty(m_clFormated))
        m_clFormated.Insert(pszText, -1, static_cast<long>(nPosition));
    m_clOriginal.Insert(pszText, -1, static_cast<long>(nPosition));
    m_nOriginalChars = -1;
    // Measured in the builder: a character the 8-bit side cannot hold may
    // take a different count there than in the text given.
    const unsigned long nAfter = nGetOriginalLength();
    // Parameters at or after the insertion point move by the growth, so one at 20 moves to 25 when
    // 5 characters go in at 20.
    if (nAfter > nBefore)
        _OffsetParameter(nPosition, nAfter - nBefore);
}

void CNACommand::Tronque(unsigned long nLength)
{
    if (nLength < nGetOriginalLength())
    {
        m_clOriginal.Tronque(static_cast<long>(nLength));
        m_nOriginalChars = -1;
    }
    // Parameters are removed from the last one back and the loop stops at the first that lies
    // before the cut, which relies on parameters being ordered by position.
    for (int i = m_tabParameters.nGetNbElement() - 1; i >= 0; --i) {
        CNAParameter* pclParameter = m_tabParameters[i];
        if (pclParameter->nGetPosition() < nLength)
            break;
        m_tabParameters.Supprime(i, 1);
        CNARefArray<CNAParameter>::_Release(pclParameter);
    }
}

void CNACommand::TakeBack(unsigned long nLength, int nParameters)
{
    // The cut works by count, not position: the first nParameters parameters stay, and a negative
    // count removes them all.
    if (nLength < nGetOriginalLength()) {
        m_clOriginal.Tronque(static_cast<long>(nLength));
        m_nOriginalChars = -1;
    }
    if (nParameters < 0)
        nParameters = 0;
    for (int i = m_tabParameters.nGetNbElement() - 1; i >= nParameters; --i) {
        CNAParameter* pclParameter = m_tabParameters[i];
        m_tabParameters.Supprime(i, 1);
        CNARefArray<CNAParameter>::_Release(pclParameter);
    }
}

void CNACommand::Replace(unsigned long nPosition, unsigned long nCount, const wchar_t* pszText)
{
    const unsigned long nBefore = nGetOriginalLength();
    // A position past the end changes nothing, and a count running past the end is clamped to it.
    if (nPosition > nBefore)
        return;
    if (nCount > nBefore - nPosition)
        nCount = nBefore - nPosition;
    m_clOriginal.Remplace(static_cast<long>(nPosition), static_cast<long>(nCount), pszText, -1);
    m_nOriginalChars = -1;
    const unsigned long nAfter = nGetOriginalLength();
    // For example, replacing 4 characters at 10 with 2 when the text had 30: a parameter at 20
    // becomes 20 + 28 - 30 = 18. The unsigned arithmetic still yields this because the sum is
    // formed before the subtraction.
    const unsigned long nEnd = nPosition + nCount;
    for (int i = 0; i < m_tabParameters.nGetNbElement(); ++i) {
        CNAParameter* pclParameter = m_tabParameters[i];
        const unsigned long nAt = pclParameter->nGetPosition();
        if (nAt >= nEnd)
            pclParameter->SetPosition(nAt + nAfter - nBefore);
        else if (nAt > nPosition)
            // Its text went with the span: it stands where the span began.
            pclParameter->SetPosition(nPosition);
    }
}

void CNACommand::_OffsetParameter(unsigned long nPosition, unsigned long nDelta)
{
    for (int i = 0; i < m_tabParameters.nGetNbElement(); ++i) {
        CNAParameter* pclParameter = m_tabParameters[i];
        // A parameter exactly at the position moves too, so text inserted where a parameter stands
        // ends up before it.
        if (pclParameter->nGetPosition() >= nPosition)
            pclParameter->SetPosition(pclParameter->nGetPosition() + nDelta);
    }
}

// --- Life cycle -----------------------------------------------------------------

void CNACommand::ResetCommand(int bKeepParameters)
{
    m_tabDefines.SupprimeTout();
    m_bQueryWritten = 0;
    m_clOriginal.Vide();
    // The count is set to 0 rather than -1: the emptied text is known to have no characters.
    m_nOriginalChars = 0;
    // A parsed query still attached may write its own text again.
    m_bHostText = m_pclQuery != nullptr ? 1 : 0;
    m_clFormated.Vide();
    // With bKeepParameters, parameters keep their old positions against the new text, so that text
    // must place them again.
    if (!bKeepParameters)
        m_tabParameters.SupprimeTout();
    m_llLimit = -1;
    m_llOffset = -1;
    m_nHeldLimit = -1;
    m_nDroppedOrderBy = -1;
    m_bConditionOnGroups = 0;
}

// --- Parameters -------------------------------------------------------------------

CNAConvertVariant* CNACommand::_vpclAllocVariant()
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    // There is no variant without the driver singleton, so this returns null before the driver
    // exists.
    return pclDriver != nullptr ? pclDriver->pclAllocVariant(m_pclError, m_pclConnection) : nullptr;
}

int CNACommand::bAddParameter(CNAParameter* pclParameter)
{
    if (pclParameter == nullptr)
        return 0;
    // The array holds one reference for each entry; when the append fails, that reference is given
    // back and no memory is reported.
    CNARefArray<CNAParameter>::_AddRef(pclParameter);
    if (!m_tabParameters.Ajoute(pclParameter)) {
        CNARefArray<CNAParameter>::_Release(pclParameter);
        _SetNoMemory(NASite::kCommandTextNoMemory);
        return 0;
    }
    return 1;
}

int CNACommand::bAddParameter(CNAConvertVariant* pclValue, eOPEXPRESSION eOperator, unsigned nFlags,
                              CNAColumn* pclColumn, const wchar_t* pszName, wchar_t cEscape,
                              CNAParameter::eNAPARAMETERINOUT eDirection)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    if (pclDriver == nullptr)
        return 0;
    // The parameter is placed at the current end of the original text, so the text before a
    // parameter must be added before the parameter itself.
    CNAParameter* pclParameter = pclDriver->pclAllocParameter(pclValue, nGetOriginalLength(), nFlags, pszName);
    if (pclParameter == nullptr) {
        _SetNoMemory(NASite::kCommandTextNoMemory);
        return 0;
    }
    // A local reference keeps the parameter alive while it is set up and added; once released, the
    // array's reference is the one that stays with the command.
    REF_AddRef(pclParameter);
    pclParameter->SetOperator(eOperator);
    pclParameter->SetEscape(static_cast<int>(cEscape));
    pclParameter->SetDirection(eDirection);
    if (pclColumn != nullptr)
        pclParameter->SetColum(pclColumn);
    const int bDone = bAddParameter(pclParameter);
    REF_Release(pclParameter);
    return bDone;
}

int CNACommand::bAddParameter(const CAny* pclValue, eOPEXPRESSION eOperator, unsigned nFlags, CNAColumn* pclColumn,
                              wchar_t cEscape, CNAParameter::eNAPARAMETERINOUT eDirection)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    if (pclDriver == nullptr || pclValue == nullptr)
        return 0;
    CNAConvertVariant* pclVariant = pclDriver->pclGetNewVariant_NV_Any(m_pclError, m_pclConnection, pclColumn,
                                                                       pclValue);
    if (pclVariant == nullptr)
        return 0;
    // Held for the call: the parameter takes its own reference.
    REF_AddRef(pclVariant);
    const int bDone = bAddParameter(pclVariant, eOperator, nFlags, pclColumn, nullptr, cEscape, eDirection);
    REF_Release(pclVariant);
    return bDone;
}

int CNACommand::bAddParameterReturn(CNAConvertVariant* pclValue)
{
    // A return parameter carries operator -1, no flags, column, name or escape, and the return
    // direction.
    return bAddParameter(pclValue, static_cast<eOPEXPRESSION>(-1), 0, nullptr, nullptr, L'\0',
                         CNAParameter::NA_PARAM_RETURN);
}

CNAParameter* CNACommand::pclGetParameterNoRef(unsigned nIndex) const
{
    // Because the comparison is unsigned, any index at or past the count gives null.
    if (nIndex >= static_cast<unsigned>(m_tabParameters.nGetNbElement()))
        return nullptr;
    return m_tabParameters[static_cast<int>(nIndex)];
}

CNAParameter* CNACommand::pclGetParameterByNameNoRef(const wchar_t* pszName) const
{
    if (pszName == nullptr)
        return nullptr;
    for (int i = 0; i < m_tabParameters.nGetNbElement(); ++i) {
        CNAParameter* pclParameter = m_tabParameters[i];
        const wchar_t* pszOwn = pclParameter->pszGetName();
        // Only user parameters can match; a parameter without a name compares as empty text, in
        // the same comparison mode nJudgeFound uses for item names.
        if (pclParameter->bIsUser() && STR_nCompareW(pszOwn != nullptr ? pszOwn : L"", pszName, 3) == 0)
            return pclParameter;
    }
    return nullptr;
}

int CNACommand::nGetUserParamIndice(const CNAParameter* pclParameter) const
{
    if (pclParameter == nullptr)
        return -1;
    for (int i = 0; i < m_tabParameters.nGetNbElement(); ++i) {
        const CNAParameter* pclOwn = m_tabParameters[i];
        // Parameters are identified by text position: this returns the first user parameter at the
        // same position as the given one, which may be a different object.
        if (pclOwn->bIsUser() && pclOwn->nGetPosition() == pclParameter->nGetPosition())
            return i;
    }
    return -1;
}

// --- Combining commands -------------------------------------------------------

int CNACommand::bAdd(CNACommand* pclOther, eADDMMODE eMode)
{
    if (pclOther == nullptr)
        return 0;
    // The other command's parameter positions are shifted by this length, so its parameter at 7
    // lands at 19 when this text already has 12 characters.
    const unsigned long nBase = nGetOriginalLength();
    const CTStringConcatAW& clOther = pclOther->m_clOriginal;
    m_bHostText |= pclOther->m_bHostText;
    if (!bBuilderEmpty(clOther)) {
        long nAscii = 0;
        // The byte copy is taken only when the formatted text is not being mirrored and both
        // builders share one master code page; otherwise bComplete appends the wide text, and
        // mirrors it where needed.
        const char* pszAscii = !(m_bAsWritten && !bBuilderEmpty(m_clFormated)) &&
                                       clOther.nGetCodePageMaitre() == m_clOriginal.nGetCodePageMaitre()
                                   ? NA_pszAsciiMaster(clOther, &nAscii)
                                   : nullptr;
        if (pszAscii != nullptr) {
            // Plain ASCII in one code page: its bytes are appended as they
            // are, without a wide text made and converted back.
            const long nBefore = _nOriginalMasterLength();
            m_clOriginal.Add(pszAscii, nAscii, m_clOriginal.nGetCodePageMaitre());
            _AfterOriginalAppend(nBefore);
        } else {
            const wchar_t* pszOther = clOther.pszGetW();
            if (!bComplete(pszOther, static_cast<unsigned long>(clOther.nGetLongueurW())))
                return 0;
        }
    }
    // The defines of the other command are shared, each with one more reference, and are not
    // cloned in either mode.
    const int bDone = _bAddParameters(pclOther->m_tabParameters, nBase, eMode);
    if (!bDone)
        return 0;
    for (int i = 0; i < pclOther->m_tabDefines.nGetNbElement(); ++i) {
        CNADefine* pclDefine = pclOther->m_tabDefines[i];
        CNARefArray<CNADefine>::_AddRef(pclDefine);
        if (!m_tabDefines.Ajoute(pclDefine)) {
            CNARefArray<CNADefine>::_Release(pclDefine);
            _SetNoMemory(NASite::kCommandTextNoMemory);
            return 0;
        }
    }
    return bDone;
}

int CNACommand::_bAddParameters(const CNARefArray<CNAParameter>& tabOther, unsigned long nBase, eADDMMODE eMode)
{
    int bDone = 1;
    // Counted before the loop: when a command is added to itself its array
    // grows with every append.
    const int nCount = tabOther.nGetNbElement();
    for (int i = 0; i < nCount; ++i) {
        CNAParameter* pclSource = tabOther[i];
        // Outside clone mode the other command's own parameter object is added and repositioned,
        // so its position changes in that command too.
        CNAParameter* pclParameter = eMode == ADDMODE_CLONE ? pclSource->pclGetClone() : pclSource;
        if (pclParameter == nullptr)
            return 0;
        pclParameter->SetPosition(nBase + pclSource->nGetPosition());
        if (!bAddParameter(pclParameter))
            bDone = 0;
        // In clone mode the reference this loop holds on the clone is released after the array has
        // taken its own.
        if (eMode == ADDMODE_CLONE)
            REF_Release(pclParameter);
    }
    return bDone;
}

// --- Output columns -------------------------------------------------------------

void CNACommand::AddDefine(CNAColumn* pclColumn)
{
    // A failed nothrow allocation arrives in _AddDefine as null and is reported there as no
    // memory.
    _AddDefine(new (std::nothrow) CNADefine(pclColumn));
}

void CNACommand::AddDefine(const wchar_t* pszName, CNAConvertVariant* pclValue)
{
    _AddDefine(new (std::nothrow) CNADefine(pszName, pclValue));
}

void CNACommand::_AddDefine(CNADefine* pclDefine)
{
    if (pclDefine == nullptr) {
        _SetNoMemory(NASite::kCommandTextNoMemory);
        return;
    }
    CNARefArray<CNADefine>::_AddRef(pclDefine);
    if (!m_tabDefines.Ajoute(pclDefine)) {
        CNARefArray<CNADefine>::_Release(pclDefine);
        _SetNoMemory(NASite::kCommandTextNoMemory);
    }
}

CNADefine* CNACommand::pclGetDefineNoRef(int n) const
{
    return n >= 0 && n < m_tabDefines.nGetNbElement() ? m_tabDefines[n] : nullptr;
}

int CNACommand::_bAddColumnInSelect(const wchar_t* pszText)
{
    // The comma is written only when a define already exists, so the number of defines must match
    // the number of items already in the select list.
    if (m_tabDefines.nGetNbElement() > 0 && !bComplete(L",", 1))
        return 0;
    return bComplete(pszText, static_cast<unsigned long>(-1));
}

int CNACommand::bAddSelectColumn(CNAColumn* pclColumn, int nOption)
{
    if (pclColumn == nullptr)
        return 0;
    // The define is added even when the text could not be appended, which keeps defines in the
    // order of the select items.
    const int bDone = _bAddColumnInSelect(pclColumn->pszGetFormatedSelectName(nOption));
    AddDefine(pclColumn);
    return bDone;
}

int CNACommand::bAddSelectColumns(CNARecord* pclRecord, int nOption)
{
    if (pclRecord == nullptr)
        return 0;
    int bDone = 1;
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        // Columns that bMustDefine refuses under the current selection mode are skipped, and the
        // first failed column stops the loop.
        if (pclColumn == nullptr || !pclColumn->bMustDefine(static_cast<unsigned>(m_nColumnSelectionMode)))
            continue;
        bDone = bAddSelectColumn(pclColumn, nOption);
        if (!bDone)
            break;
    }
    return bDone;
}

int CNACommand::bAddSelectAdditionnalColumn(const wchar_t* pszName, CNAConvertVariant* pclValue)
{
    const int bDone = _bAddColumnInSelect(pszName);
    AddDefine(pszName, pclValue);
    return bDone;
}

int CNACommand::bAddSelectAdditionnalColumn(const wchar_t* pszName, unsigned short nTypeCode)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    if (pclDriver == nullptr)
        return 0;
    CNAConvertVariant* pclValue = pclDriver->pclGetNewVariant_NV_Any(m_pclError, m_pclConnection, nullptr, nTypeCode);
    if (pclValue == nullptr)
        return 0;
    REF_AddRef(pclValue);
    const int bDone = bAddSelectAdditionnalColumn(pszName, pclValue);
    REF_Release(pclValue);
    return bDone;
}

int CNACommand::bAddSelectAdditionalColumnInQueryFormat(const wchar_t* pszText, CNAConvertVariant* pclValue)
{
    // Extra select items collect in their own builder with their own commas, while their defines
    // join the same list as the ordinary columns.
    if (!bBuilderEmpty(m_clAdditionalSelect))
        m_clAdditionalSelect.Add(L",", 1);
    m_clAdditionalSelect.Add(pszText, -1);
    AddDefine(pszText, pclValue);
    return 1;
}

// --- Column-NULL bookkeeping ------------------------------------------------------

int CNACommand::bColumnValuesNullSelected(const CNAColumn* pclColumn) const
{
    // Without bookkeeping, every column counts as having its NULL values selected.
    return m_pclColumnNull == nullptr ? 1 : m_pclColumnNull->bColumnValuesNullSelected(pclColumn);
}

int CNACommand::bCombineColumnValuesNullSelected(eNAOperator eOp, CColumnNullValueExcluded* pclOther)
{
    // The bookkeeping object is created lazily, only when there is something to combine; with
    // neither side present there is nothing to do and 1 is returned.
    if (m_pclColumnNull == nullptr) {
        if (pclOther == nullptr)
            return 1;
        m_pclColumnNull = new (std::nothrow) CColumnNullValueExcluded;
        if (m_pclColumnNull == nullptr) {
            CNAError::g_RaiseSiteError(m_pclError, NASite::kCommandNullBookkeepingNoMemory, m_pclConnection,
                                       nullptr, nullptr);
            return 0;
        }
    }
    return m_pclColumnNull->bCombineColumnValuesNullSelected(eOp, pclOther);
}

int CNACommand::bCopyColumnValuesNullSelected(CColumnNullValueExcluded* pclTarget)
{
    // A null target only resets this command's bookkeeping, if there is any.
    if (pclTarget == nullptr) {
        if (m_pclColumnNull != nullptr)
            m_pclColumnNull->Reset();
        return 1;
    }
    if (m_pclColumnNull == nullptr) {
        m_pclColumnNull = new (std::nothrow) CColumnNullValueExcluded;
        if (m_pclColumnNull == nullptr) {
            CNAError::g_RaiseSiteError(m_pclError, NASite::kCommandNullBookkeepingNoMemory, m_pclConnection,
                                       nullptr, nullptr);
            return 0;
        }
    }
    (void)pclTarget->bCopyColumnValuesNullSelected(m_pclColumnNull, 0);
    return 1;
}

// --- Query kinds -------------------------------------------------------------------

void CNACommand::SetQueryType(eTYPEREQUETE eType)
{
    static const eNAQUERYTYPE kKinds[] = {NA_QUERY_SELECT, NA_QUERY_SELECT, NA_QUERY_UPDATE, NA_QUERY_INSERT,
                                          NA_QUERY_DELETE, NA_QUERY_KIND6,  NA_QUERY_KIND9};
    const int t = static_cast<int>(eType);
    // The mapping starts at 1, so type 3 gives kKinds[2], NA_QUERY_UPDATE; 0 and anything past 7
    // give NA_QUERY_OTHER.
    m_eQueryType = t >= 1 && t <= 7 ? kKinds[t - 1] : NA_QUERY_OTHER;
}

eNAQUERYTYPE CNACommand::eConvertTypeQuery(eTYPEREQUETE eType)
{
    static const eNAQUERYTYPE kKinds[] = {NA_QUERY_OTHER,  NA_QUERY_SELECT, NA_QUERY_SELECT,
                                          NA_QUERY_UPDATE, NA_QUERY_INSERT, NA_QUERY_DELETE};
    const int t = static_cast<int>(eType);
    // Unlike SetQueryType, this mapping covers only 0 to 5, so types 6 and 7 give NA_QUERY_OTHER
    // here.
    return t >= 0 && t <= 5 ? kKinds[t] : NA_QUERY_OTHER;
}

// --- Parameter classes ---------------------------------------------------------------

CNACommand::ePARAMTYPECONV CNACommand::ZLType2eParamType(unsigned short nTypeCode)
{
    switch (nTypeCode) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 14:
        return PARAMTYPE_INTEGER;
    case 11: case 12:
        return PARAMTYPE_REAL;
    case 16: case 17: case 18: case 19: case 81: case 110:
        return PARAMTYPE_TEXT;
    case 24: case 25: case 26: case 27: case 128: case 129:
        return PARAMTYPE_DATE;
    case 28: case 29:
        return PARAMTYPE_BINARY;
    case 1:
        return PARAMTYPE_BOOLEAN;
    case 10: case 13:
        return PARAMTYPE_CURRENCY;
    default:
        // Any type code not listed has no class and never matches a mask.
        return PARAMTYPE_NONE;
    }
}

int CNACommand::_bNeedParameterConversionToString(const CNAVariant* pclValue, ePARAMTYPECONV eMask)
{
    if (eMask == PARAMTYPE_NONE || pclValue == nullptr)
        return 0;
    CAny clValue;
    (void)pclValue->vbGetValue(&clValue);
    const unsigned short nCode = clValue.nGetTypeCode();
    const int nClass = ZLType2eParamType(nCode);
    // A value needs conversion when its class is one of the mask's bits: with a mask of INTEGER
    // and DATE, a value of code 24 (DATE) returns 1.
    if (nClass == (eMask & nClass))
        return 1;
    // Otherwise only an empty string value needs conversion.
    return NA_bStringCode(nCode) && NA_nGetAnyUtilSize(clValue) == 0;
}

int CNACommand::_bNeedParameterConversionToString(const CNAParameter* pclParameter, ePARAMTYPECONV eMask)
{
    return pclParameter != nullptr ? _bNeedParameterConversionToString(pclParameter->pclGetValueNoRef(), eMask) : 0;
}

// --- Dump ----------------------------------------------------------------------------

const wchar_t* CNACommand::pszGetCommandDump()
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    // A missing driver or caption gives an empty text, so the dump never appends a null pointer.
    const auto caption = [pclDriver](eNA_DUMPCAPTION eField) -> const wchar_t* {
        const wchar_t* psz = pclDriver != nullptr ? pclDriver->pszGetDumpCaption(eField) : nullptr;
        return psz != nullptr ? psz : L"";
    };
    // The dump is rebuilt in m_clDump on each call, so the returned text is valid only until the
    // next dump.
    m_clDump.Vide();
    m_clDump.Add(caption(NA_CAPTION_QUERY_TEXT), -1);
    m_clDump.Add(m_clOriginal.pszGetW(), -1);
    m_clDump.Add(L"\r\n", 2);
    m_clDump.Add(caption(NA_CAPTION_PARAMETER_COUNT), -1);
    m_clDump.Add(L"=", 1);
    m_clDump.AddNumber(m_tabParameters.nGetNbElement());
    m_clDump.Add(L"\r\n", 2);
    for (int i = 0; i < m_tabParameters.nGetNbElement(); ++i) {
        CNAParameter* pclParameter = m_tabParameters[i];
        m_clDump.Add(caption(NA_CAPTION_PARAMETER), -1);
        m_clDump.Add(L" ", 1);
        m_clDump.AddNumber(i);
        m_clDump.Add(L" :\t", 3);
        // A cursor parameter has no value to show, so only its placeholder is written.
        if (pclParameter->bIsCursor()) {
            m_clDump.Add(L" = <cursor parameter>", -1);
            m_clDump.Add(L">\r\n", 3);
            continue;
        }
        CAny clValue;
        if (pclParameter->pclGetValueNoRef() != nullptr)
            (void)pclParameter->pclGetValueNoRef()->bGetValue(&clValue);
        m_clDump.Add(caption(NA_CAPTION_RUNTIME_TYPE), -1);
        m_clDump.AddNumber(static_cast<int>(clValue.nGetTypeCode()));
        m_clDump.Add(L" = <", 4);
        // Code 29 is shown by its size only, not its content.
        if (clValue.nGetTypeCode() == 29) {
            m_clDump.Add(L"Buffer, size = ", -1);
            m_clDump.AddNumber(static_cast<long>(NA_nGetAnyUtilSize(clValue)));
        } else {
            CAny clText(clValue);
            const wchar_t* pszText = nullptr;
            // The value is converted as a copy, so the parameter's own value is untouched; a
            // result up to 99 counts as success, and a failed or null conversion shows the failure
            // caption.
            if (clText.__nCastTo(110, nullptr, 1) <= 99 && !clText.bIsNull())
                pszText = NA_pszWideTextOf(&clText);
            m_clDump.Add(pszText != nullptr ? pszText : caption(NA_CAPTION_CONVERSION_FAILED), -1);
        }
        m_clDump.Add(L">\r\n", 3);
    }
    return m_clDump.pszGetW();
}

// --- Errors ------------------------------------------------------------------------------

void CNACommand::_SetNoMemory(int nSite)
{
    // Without an error object the failure is not recorded; the caller still sees its own 0.
    if (m_pclError != nullptr)
        m_pclError->SetAnyError(ANY_ERR_MEMOIRE, 0, 0, NA_SRC_COMMAND, nSite, m_pclConnection, nullptr, nullptr);
}
