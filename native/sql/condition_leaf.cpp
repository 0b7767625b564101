// Writing a comparison: the column's name, the NULL forms and the NULL
// alternative of a browse, and the value as a parameter of the search, as a
// LIKE pattern, as an empty text literal or as the two bounds of a partial
// date; a value the host wrote that names a row, as the server stored it
// (a text converted to the column's character set and cut to its length, a
// number or a date-time rounded or cut as the column keeps it), and where a
// row is named by every column, a text also byte for byte.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/wide_text_value.h"
#include "native/model/column.h"
#include "native/model/column_members.h"
#include "native/model/convert_variant.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/model/server_values.h"
#include "native/model/variant_any.h"
#include "native/model/year_value.h"
#include "native/model/zl_type_groups.h"
#include "native/sql/command.h"
#include "native/sql/condition.h"
#include "native/sql/condition_parameters.h"
#include "native/sql/server_literal.h"
#include "native/sql/sql_parser_info.h"

namespace {

constexpr unsigned long kUpToEnd = static_cast<unsigned long>(-1);
// The operator for which the dialect writes a column as it is.
constexpr auto kPlainColumn = static_cast<eOPEXPRESSION>(33);

bool bNullFirst(CNAConnectionDescription* pclConnection)
{
    return pclConnection == nullptr || pclConnection->bNULLBeforeNotNULL();
}

// The empty text as the command's connection writes it.
const wchar_t* pszEmptyText(const CNACommand* pclCommand)
{
    const CNAConnectionDescription* pclConnection = pclCommand->pclGetConnectionNoRef();
    return pclConnection != nullptr ? pclConnection->pszEmptyTextLiteral() : L"''";
}

// The host's digits of a time (HHMMSSmmm, or its first digits) as the
// server's TIME literal, the missing digits 0: '10:00:00.500'.
bool bTimeLiteral(const wchar_t* pszDigits, std::wstring* psOut)
{
    const size_t nLength = pszDigits != nullptr ? std::wcslen(pszDigits) : 0;
    if (nLength == 0 || nLength > 9)
        return false;
    std::wstring sDigits(pszDigits);
    for (wchar_t c : sDigits)
        if (c < L'0' || c > L'9')
            return false;
    sDigits.resize(9, L'0');
    *psOut = L"'" + sDigits.substr(0, 2) + L":" + sDigits.substr(2, 2) + L":" + sDigits.substr(4, 2) + L"." +
             sDigits.substr(6, 3) + L"'";
    return true;
}

// The year a bound of a YEAR column's search stands for: a date's, or the
// first four digits of the host's text of one (AAAAMMJJ).
bool bYearOfBound(const CAny& clValue, int* pnYear)
{
    if (NA_bYearOfDate(clValue, pnYear))
        return true;
    CAny clText(clValue);
    const wchar_t* psz = NA_pszWideTextOf(&clText);
    if (psz == nullptr || std::wcslen(psz) != 8)
        return false;
    int nYear = 0;
    for (int i = 0; i < 8; ++i) {
        if (psz[i] < L'0' || psz[i] > L'9')
            return false;
        if (i < 4)
            nYear = nYear * 10 + (psz[i] - L'0');
    }
    *pnYear = nYear;
    return true;
}

// Whether a literal is the zero date or date-time as the server writes it:
// '0000-00-00', '0000-00-00 00:00:00[.000000]'.
bool bZeroDateLiteral(const wchar_t* psz)
{
    if (psz == nullptr || std::wcsncmp(psz, L"'0000-00-00", 11) != 0)
        return false;
    for (psz += 11; *psz != L'\'' && *psz != L'\0'; ++psz)
        if (*psz != L'0' && *psz != L' ' && *psz != L':' && *psz != L'.')
            return false;
    return psz[0] == L'\'' && psz[1] == L'\0';
}

// Whether a date or date-time value is the zero one: digits, all zero.
bool bZeroDigits(const CAny& clValue)
{
    if (clValue.bIsNull())
        return false;
    CAny clText(clValue);
    const wchar_t* psz = NA_pszWideTextOf(&clText);
    if (psz == nullptr || *psz == L'\0')
        return false;
    for (; *psz != L'\0'; ++psz)
        if (*psz != L'0')
            return false;
    return true;
}

}  // namespace

int CNAExpression::_FormatItemNameExp(CNACommand* pclCommand, eOPEXPRESSION eOperator)
{
    // A calculated column of a query is its expression.
    if (m_pclColumn->eGetTypeColonne() != 0 && m_pclSourceQuery != nullptr &&
        m_pclSourceQuery->piGetInfoRubriqueFromAlias(nullptr, m_pclColumn->pszGetName()) != nullptr)
        return pclCommand->bFormatExpressionColonneCalculee(m_pclSourceQuery, m_pclColumn->pszGetName(),
                                                           CNASqlElt::SQLELT_WHERE);
    return pclCommand->FormatExpressionItemName(m_pclColumn->pszGetAliasNomTable(), m_pclColumn->pszGetOriginalName(),
                                                m_pclColumn->piGetItemNoRef(), CNASqlElt::SQLELT_WHERE, eOperator);
}

int CNAExpression::_bNullAlternative(CNACommand* pclCommand) const
{
    return bNullRowsKept(pclCommand->pclGetConnectionNoRef());
}

int CNAExpression::bNullRowsKept(CNAConnectionDescription* pclConnection) const
{
    if (m_pclColumn == nullptr || m_pclColumn->bUniqueNotNull())
        return 0;
    const int nKind = pclConnection != nullptr ? pclConnection->nGetDBKind() : 0;
    if ((nKind == 8 || nKind == 11) && m_pclColumn->eGetTypeColonne() != 0)
        return 0;
    // Whether the value stands for NULL is the column's answer for its
    // connection, not the host engine's: on a MySQL server 0 and the empty
    // text are values that NULL sorts apart from, and a browse that took
    // them for NULL lost the NULL rows.
    const auto bCouldBeNull = [this] { return m_pclValue != nullptr && m_pclColumn->bNullOrEquivalent(m_pclValue); };
    if ((m_nFlags & FLAG_NULL_EQUIVALENT) != 0)
        return (m_eOperator == NA_OP_EQ || m_eOperator == NA_OP_GE) && bCouldBeNull();
    if ((m_nFlags & FLAG_NULL_NEVER) != 0)
        return 0;
    // A column the database never leaves NULL has no NULL rows to keep on
    // either side; its "IS NULL" would find its zero dates, read already.
    if (!m_pclColumn->bIsNullableOnDataBase())
        return 0;
    if (bNullFirst(pclConnection))
        return m_eOperator == NA_OP_LE || (m_eOperator == NA_OP_LT && !bCouldBeNull());
    return m_eOperator == NA_OP_GT || m_eOperator == NA_OP_GE;
}

bool CNAExpression::s_bHostTextKept(const CNAColumn* pclColumn, unsigned short nValueCode)
{
    if (pclColumn == nullptr || !NA_bWideTextCode(nValueCode) || !pclColumn->bTextNarrowed())
        return false;
    const eNA_ITEMTYPE eType = pclColumn->eNAGetItemType();
    return eType == NA_IT_TEXTE || eType == NA_IT_MEMOTEXTE || eType == NA_IT_CHAR;
}

int CNAExpression::_bAddValueParameter(CNACommand* pclCommand, CNAConditionParameters* pclSearch,
                                       const CAny* pclValue, int bLike, int bPlain)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    if (pclDriver == nullptr)
        return 0;
    const eOPEXPRESSION eOperator = Convert_eNAOperator_To_eOPEXPRESSION(m_eOperator);
    // A YEAR column is compared with its year, as it is written: the date
    // its item holds would be read as another year ('0000-00-00' as 2000).
    // Bound as the number it is, without the column's date typing.
    CAny clYear;
    int nYear = 0;
    const bool bYear = !bLike && NA_bYearColumn(m_pclColumn) && bYearOfBound(*pclValue, &nYear);
    if (bYear) {
        (void)clYear.SetI4(nYear);
        pclValue = &clYear;
    }
    const int nAsType = bLike || bYear || bPlain ? 0
                              : pclCommand->eGetFormatExpressionColonne(CNASqlElt::SQLELT_WHERE,
                                                                        m_pclColumn->eNAGetItemType(), eOperator, 0);
    // A value the dialect wants in another item type is converted, and
    // bound without its column; any other is typed for the column (a LIKE
    // pattern, and a text the column's item would narrow, stay the text they
    // are).
    const bool bAsGiven = bLike || bYear || s_bHostTextKept(m_pclColumn, pclValue->nGetTypeCode());
    CNAColumn* pclTyping = nAsType == 0 && !bAsGiven ? m_pclColumn : nullptr;
    CNAConvertVariant* pclVariant =
        pclDriver->pclGetNewVariant_NV_Any(m_pclError, pclCommand->pclGetConnectionNoRef(), pclTyping, pclValue);
    if (pclVariant == nullptr)
        return 0;
    REF_AddRef(pclVariant);
    int bDone = 1;
    if (nAsType != 0)
        bDone = pclVariant->bChangeItemType(static_cast<eNA_ITEMTYPE>(nAsType), bIsGenerique());
    CNAParameter* pclParameter = nullptr;
    if (bDone) {
        CNAConditionParameters clOwn;
        CNAConditionParameters* pclHolder = pclSearch != nullptr ? pclSearch : &clOwn;
        const int nBefore = pclHolder->nGetNbParameter();
        pclParameter = pclHolder->_pclAddParameter(pclTyping, pclVariant,
                                                   pclCommand->nGetOriginalLength(),
                                                   bLike ? static_cast<unsigned>(CNAParameter::PARAM_LIKE) : 0u);
        if (pclParameter != nullptr) {
            pclParameter->SetOperator(eOperator);
            bDone = pclCommand->bAddParameter(pclParameter);
            if (!bDone)
                pclHolder->_RemoveParametersFrom(nBefore);
        } else {
            bDone = 0;
        }
    }
    REF_Release(pclVariant);
    if (bDone && bLike)
        pclCommand->vAddEscapeLike(m_pclColumn->eNAGetItemTypeOnDatabaseEx());
    return bDone;
}

int CNAExpression::_bAddNullAlternative(CNACommand* pclCommand)
{
    return pclCommand->bComplete(s_pszDumpOp(NA_OP_OR), kUpToEnd) &&
           _FormatItemNameExp(pclCommand, kPlainColumn) &&
           pclCommand->bComplete(s_pszDumpOp(NA_OP_IS_NULL), kUpToEnd) && pclCommand->bComplete(L")", 1);
}

int CNAExpression::_bGetSQLFromValue(CNACommand* pclCommand, CNAConditionParameters* pclSearch, int* pnDropped)
{
    int nDroppedHere = 0;
    if (pnDropped == nullptr)
        pnDropped = &nDroppedHere;
    *pnDropped = 0;
    if (m_eOperator == NA_OP_FALSE || m_eOperator == NA_OP_TRUE)
        return pclCommand->bComplete(s_pszDumpOp(m_eOperator), kUpToEnd);
    if (m_pclColumn == nullptr)
        return 0;
    CNAConnectionDescription* pclConnection = pclCommand->pclGetConnectionNoRef();

    CAny clValue;
    if (m_pclValue == nullptr || !m_pclValue->bGetValue(&clValue))
        clValue.SetNull();
    const eNA_ITEMTYPE eType = m_pclColumn->eNAGetItemType();
    const bool bComparison = m_eOperator != NA_OP_IS_NULL && m_eOperator != NA_OP_IS_NOT_NULL;
    if (m_pclServer != nullptr && bComparison) {
        // The value as the server holds it: a zero date is a value there,
        // whatever the item reads.
        if (!m_pclServer->bNull())
            return _bGetSQLFromServerLiteral(pclCommand);
        clValue.SetNull();
    } else if ((eType == NA_IT_DATE6 || eType == NA_IT_DATE8) && !clValue.bIsNull() && pclConnection != nullptr &&
               pclConnection->bTreat0000DateAsNULL()) {
        CAny clText(clValue);
        const wchar_t* pszText = NA_pszWideTextOf(&clText);
        if (pszText != nullptr && (pszText[0] == L'\0' || std::wcsncmp(pszText, L"00000000", 8) == 0))
            clValue.SetNull();
    }

    // The NULL forms.
    if (clValue.bIsNull() || m_eOperator == NA_OP_IS_NULL || m_eOperator == NA_OP_IS_NOT_NULL) {
        const bool bFirst = bNullFirst(pclConnection);
        bool bNotNull = false;
        switch (m_eOperator) {
        case NA_OP_GE:
        case NA_OP_LE:
            *pnDropped = NA_OP_TRUE;
            return 1;
        case NA_OP_GT:
            if (!bFirst) {
                *pnDropped = NA_OP_FALSE;
                return 1;
            }
            bNotNull = true;
            break;
        case NA_OP_LT:
            if (bFirst) {
                *pnDropped = NA_OP_FALSE;
                return 1;
            }
            bNotNull = true;
            break;
        case NA_OP_IS_NOT_NULL:
        // Different from NULL: every row that has a value.
        case NA_OP_NE:
            bNotNull = true;
            break;
        default:
            break;
        }
        // The rows past NULL where the server's IS NULL finds the zero
        // value are those past that value: its IS NOT NULL would give the
        // zero rows, found already, once more.
        if (bNotNull && (m_eOperator == NA_OP_GT || m_eOperator == NA_OP_LT) && m_pclColumn->bZeroIsNullOnServer()) {
            if (!_FormatItemNameExp(pclCommand, kPlainColumn) ||
                !pclCommand->bComplete(L">'0000-00-00 00:00:00'", kUpToEnd))
                return 0;
            _MarkColumnNull(0);
            return 1;
        }
        if (!_FormatItemNameExp(pclCommand, Convert_eNAOperator_To_eOPEXPRESSION(m_eOperator)) ||
            !pclCommand->bComplete(bNotNull ? L" IS NOT NULL" : s_pszDumpOp(NA_OP_IS_NULL), kUpToEnd))
            return 0;
        _MarkColumnNull(!bNotNull);
        return 1;
    }

    const int bAlternative = _bNullAlternative(pclCommand);
    switch (eType) {
    case NA_IT_TEXTE:
    case NA_IT_MEMOTEXTE:
    case NA_IT_CHAR:
    case NA_IT_UNICODE:
    case NA_IT_MEMOUNICODE:
        return _bGetSQLFromValueString(pclCommand, pclSearch, bAlternative);
    case NA_IT_HEURE:
    case NA_IT_DATE8:
    case NA_IT_DATETIME:
        return _bGetSQLFromValueDateTime(pclCommand, pclSearch, bAlternative);
    default:
        if (_bBitColumn())
            return _bGetSQLFromValueBits(pclCommand, bAlternative);
        return _bGetSQLFromValueUsingParameter(pclCommand, pclSearch, 0, bAlternative);
    }
}

bool CNAExpression::_bBitColumn() const
{
    const INAItemDescription* piItem = m_pclColumn->piGetItemNoRef();
    const wchar_t* pszType = piItem != nullptr ? piItem->pszGetDBType() : nullptr;
    return pszType != nullptr && std::towlower(pszType[0]) == L'b' && std::towlower(pszType[1]) == L'i' &&
           std::towlower(pszType[2]) == L't' && (pszType[3] == L'\0' || pszType[3] == L'(');
}

int CNAExpression::_bGetSQLFromValueBits(CNACommand* pclCommand, int bNullAlternative)
{
    CAny clValue;
    if (m_pclValue == nullptr || !m_pclValue->bGetValue(&clValue))
        return 0;
    unsigned long nData = 0;
    const auto* p = static_cast<const unsigned char*>(NA_pGetAnyData(clValue, &nData));
    const unsigned long nBytes = p != nullptr ? std::min(NA_nGetAnyUtilSize(clValue), nData) : 0;
    // A BIT compares as a number: a quoted or X'' literal would be a text
    // the server reads as the number 0.
    std::wstring sNumber = nBytes > 0 ? L"0x" : L"0";
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    for (unsigned long i = 0; i < nBytes; ++i) {
        sNumber += kDigits[p[i] >> 4];
        sNumber += kDigits[p[i] & 15];
    }
    // A number the host wrote beyond the column's bits names its row as the
    // server stored it.
    const CNAServerForm* pstStored = _pstStoredForm();
    if (pstStored != nullptr)
        sNumber = pstStored->csStoredOpen.pszGet() + sNumber + pstStored->csStoredClose.pszGet();
    if ((bNullAlternative && !pclCommand->bComplete(L"(", 1)) ||
        !_FormatItemNameExp(pclCommand, kPlainColumn) || !pclCommand->bComplete(s_pszDumpOp(m_eOperator), kUpToEnd) ||
        !pclCommand->bComplete(sNumber.c_str(), kUpToEnd) || (bNullAlternative && !_bAddNullAlternative(pclCommand)))
        return 0;
    _MarkColumnNull(bNullAlternative);
    return 1;
}

int CNAExpression::_bGetSQLFromServerLiteral(CNACommand* pclCommand)
{
    const bool bEqual = m_eOperator == NA_OP_EQ;
    const bool bAbove = bEqual || m_eOperator == NA_OP_GT || m_eOperator == NA_OP_GE;
    const bool bBelow = bEqual || m_eOperator == NA_OP_LT || m_eOperator == NA_OP_LE;
    // A browse's bound on a value keeps the NULL rows on the side where the
    // server sorts them.
    int bAlternative = 0;
    if (!m_pclColumn->bUniqueNotNull() && m_pclColumn->bIsNullableOnDataBase() &&
        (m_nFlags & (FLAG_NULL_EQUIVALENT | FLAG_NULL_NEVER)) == 0 && !bEqual && m_eOperator != NA_OP_NE) {
        const bool bFirst = bNullFirst(pclCommand->pclGetConnectionNoRef());
        bAlternative = bFirst ? (m_eOperator == NA_OP_LT || m_eOperator == NA_OP_LE)
                              : (m_eOperator == NA_OP_GT || m_eOperator == NA_OP_GE);
    }
    const wchar_t* pszExactSide = bEqual && (m_nFlags & FLAG_EXACT) != 0 ? m_pclServer->pszExactSide() : nullptr;
    const wchar_t* pszLow = bAbove ? m_pclServer->pszLow() : nullptr;
    const wchar_t* pszHigh = bBelow ? m_pclServer->pszHigh() : nullptr;
    const bool bParts = pszExactSide != nullptr || pszLow != nullptr || pszHigh != nullptr;
    const auto bText = [pclCommand](const wchar_t* psz) { return pclCommand->bComplete(psz, kUpToEnd) != 0; };
    // The column itself, never the item's form of it (a TIME the dialect
    // writes as the host's digits): the literal is the server's own text,
    // which the server compares with the column in the column's type.
    const auto bName = [&] { return _FormatItemNameExp(pclCommand, kPlainColumn) != 0; };
    if (bEqual && (m_nFlags & FLAG_EXACT) != 0 && m_pclServer->pszDigest() != nullptr) {
        // A long value byte for byte: its length and digest.
        const wchar_t* pszSide = m_pclServer->pszDigestSide();
        const std::wstring sLength = std::to_wstring(m_pclServer->llGetLength());
        if (!(bText(L"(LENGTH(") && bText(pszSide) && bText(L")=") && bText(sLength.c_str()) &&
              bText(s_pszDumpOp(NA_OP_AND)) && bText(L"SHA2(") && bText(pszSide) && bText(L",256)='") &&
              bText(m_pclServer->pszDigest()) && bText(L"')")))
            return 0;
        _MarkColumnNull(0);
        return 1;
    }
    if ((bAlternative && !bText(L"(")) || (bParts && !bText(L"(")))
        return 0;
    const wchar_t* pszCompared = m_pclServer->pszCompared();
    // The server's IS NULL finds the zero date (and date-time) of a column
    // that takes no NULL; a query's filter of that kind, ANDed with "=" on
    // the zero value, finds nothing, as the server puts the value in the
    // column's place before it tests IS NULL. "<=>" compares the same on
    // such a column and is never put in its place.
    const bool bNullSafe = bEqual && pszCompared == nullptr && !m_pclColumn->bIsNullableOnDataBase() &&
                           bZeroDateLiteral(m_pclServer->pszValue());
    if (!(pszCompared != nullptr ? bText(pszCompared) : bName()) ||
        !bText(bNullSafe ? L"<=>" : s_pszDumpOp(m_eOperator)) || !bText(m_pclServer->pszValue()))
        return 0;
    if (pszExactSide != nullptr &&
        !(bText(s_pszDumpOp(NA_OP_AND)) && bText(pszExactSide) && bText(L"=") && bText(m_pclServer->pszExactValue())))
        return 0;
    if (pszLow != nullptr && !(bText(s_pszDumpOp(NA_OP_AND)) && bName() && bText(L">=") && bText(pszLow)))
        return 0;
    if (pszHigh != nullptr && !(bText(s_pszDumpOp(NA_OP_AND)) && bName() && bText(L"<=") && bText(pszHigh)))
        return 0;
    if ((bParts && !bText(L")")) || (bAlternative && !_bAddNullAlternative(pclCommand)))
        return 0;
    _MarkColumnNull(bAlternative);
    return 1;
}

int CNAExpression::_bGetSQLFromValueUsingParameter(CNACommand* pclCommand, CNAConditionParameters* pclSearch,
                                                   int bLike, int bNullAlternative)
{
    CAny clValue;
    if (m_pclValue == nullptr || !m_pclValue->bGetValue(&clValue))
        return 0;
    if (bNullAlternative && !pclCommand->bComplete(L"(", 1))
        return 0;
    // A value the host wrote names its row as the server stored it, compared
    // with the column itself (a TIME the dialect compares as the host's
    // digits would meet the server's form of its value).
    const CNAServerForm* pstStored = bLike ? nullptr : _pstStoredForm();
    if (!_FormatItemNameExp(pclCommand,
                            pstStored != nullptr ? kPlainColumn : Convert_eNAOperator_To_eOPEXPRESSION(m_eOperator)))
        return 0;
    if (bLike) {
        if (!pclCommand->bComplete(m_eOperator == NA_OP_EQ ? L" LIKE " : L" NOT LIKE ", kUpToEnd))
            return 0;
        // The value as the engine's LIKE pattern (no escape character),
        // a prefix when generic.
        const wchar_t* pszText = NA_pszWideTextOf(&clValue);
        CXYString<wchar_t> clEscaped;
        if (!pclCommand->bEscapeLIKEParamAsQFParam(&clEscaped, pszText != nullptr ? pszText : L"", 0))
            return 0;
        std::wstring pattern = clEscaped.pszGet() != nullptr ? clEscaped.pszGet() : L"";
        if (bIsGenerique())
            pattern += L'%';
        CAny clPattern;
        if (!NA_bSetWideText(&clPattern, ZLTYPE_DSTRW, pattern.c_str(), static_cast<long>(pattern.size())) ||
            !_bAddValueParameter(pclCommand, pclSearch, &clPattern, 1))
            return 0;
    } else {
        // The zero date of a column whose IS NULL finds it, compared with
        // "<=>": ANDed with a query's own IS NULL on the column, "=" would
        // find nothing (see _bGetSQLFromServerLiteral).
        const bool bNullSafe = m_eOperator == NA_OP_EQ && m_pclColumn->bZeroIsNullOnServer() && bZeroDigits(clValue);
        if (!pclCommand->bComplete(bNullSafe ? L"<=>" : s_pszDumpOp(m_eOperator), kUpToEnd) ||
            (pstStored != nullptr && !pclCommand->bComplete(pstStored->csStoredOpen.pszGet(), kUpToEnd)) ||
            !_bAddValueParameter(pclCommand, pclSearch, &clValue, 0, pstStored != nullptr) ||
            (pstStored != nullptr && !pclCommand->bComplete(pstStored->csStoredClose.pszGet(), kUpToEnd)))
            return 0;
    }
    if (bNullAlternative && !_bAddNullAlternative(pclCommand))
        return 0;
    _MarkColumnNull(bNullAlternative);
    return 1;
}

const CNAServerForm* CNAExpression::_pstWrittenValueForm(unsigned nFlag) const
{
    if ((m_nFlags & nFlag) == 0 || m_eOperator != NA_OP_EQ || bIsGenerique() || m_pclServer != nullptr)
        return nullptr;
    const CNARecord* pclRecord = m_pclColumn->pclGetRecordNoRef();
    return pclRecord != nullptr ? pclRecord->pclGetServerForm(m_pclColumn->nGetPhysicalIndice()) : nullptr;
}

const CNAServerForm* CNAExpression::_pstStoredForm() const
{
    const CNAServerForm* pstForm = _pstWrittenValueForm(FLAG_FROM_RECORD);
    return pstForm != nullptr && pstForm->csStoredOpen.pszGet()[0] != L'\0' ? pstForm : nullptr;
}

const CNAServerForm* CNAExpression::_pstWrittenExactForm() const
{
    const CNAServerForm* pstForm = _pstWrittenValueForm(FLAG_EXACT);
    return pstForm != nullptr && pstForm->csWrittenSide.pszGet()[0] != L'\0' ? pstForm : nullptr;
}

int CNAExpression::_bGetSQLFromMemberNumber(CNACommand* pclCommand, int bNullAlternative, int* pbDone)
{
    *pbDone = 0;
    const bool bOrder = m_eOperator == NA_OP_GT || m_eOperator == NA_OP_LT || m_eOperator == NA_OP_GE ||
                        m_eOperator == NA_OP_LE;
    const INAItemDescription* piItem = m_pclColumn->piGetItemNoRef();
    const wchar_t* pszType = piItem != nullptr ? piItem->pszGetDBType() : nullptr;
    if (!bOrder || bIsGenerique() || pszType == nullptr || m_pclColumn->eGetTypeColonne() != 0)
        return 0;
    const auto pMembers = CNAColumnMembers::s_pParse(pszType);
    CAny clValue;
    if (pMembers == nullptr || m_pclValue == nullptr || !m_pclValue->bGetValue(&clValue))
        return 0;
    const wchar_t* pszText = NA_pszWideTextOf(&clValue);
    std::wstring sText = pszText != nullptr ? pszText : L"";
    // The member the server's collation takes the text for: the same text,
    // else one alike but for case.
    uint64_t nNumber = pMembers->nNumber(sText);
    if (nNumber == 0 && !sText.empty()) {
        for (wchar_t& c : sText)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        for (size_t n = 0; n < pMembers->Members().size() && nNumber == 0; ++n) {
            std::wstring sMember = pMembers->Members()[n];
            for (wchar_t& c : sMember)
                c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
            if (!pMembers->bSet() && sMember == sText)
                nNumber = n + 1;
        }
    }
    const std::wstring sNumber = std::to_wstring(nNumber);
    const auto bText = [pclCommand](const wchar_t* psz) { return pclCommand->bComplete(psz, kUpToEnd) != 0; };
    *pbDone = (!bNullAlternative || bText(L"(")) && _FormatItemNameExp(pclCommand, kPlainColumn) && bText(L"+0") &&
              bText(s_pszDumpOp(m_eOperator)) && bText(sNumber.c_str()) &&
              (!bNullAlternative || _bAddNullAlternative(pclCommand));
    if (*pbDone)
        _MarkColumnNull(bNullAlternative);
    return 1;
}

int CNAExpression::_bGetSQLFromValueString(CNACommand* pclCommand, CNAConditionParameters* pclSearch,
                                           int bNullAlternative)
{
    // An ENUM or a SET goes on in the order the server sorts it, by its
    // member's number: as texts, '' < 'zz' where the member '' comes after
    // 'zz'.
    int bDone = 0;
    if (_bGetSQLFromMemberNumber(pclCommand, bNullAlternative, &bDone))
        return bDone;
    // A row named by every column is named byte for byte: the column's
    // collation would take a case or a blank twin for the text the host
    // wrote (the server's own text, when the row keeps it, has its own exact
    // part).
    const CNAServerForm* pstExact = bNullAlternative ? nullptr : _pstWrittenExactForm();
    CAny clValue;
    if (pstExact == nullptr || m_pclValue == nullptr || !m_pclValue->bGetValue(&clValue))
        return _bGetSQLFromValueText(pclCommand, pclSearch, bNullAlternative);
    const wchar_t* pszText = NA_pszWideTextOf(&clValue);
    const auto bText = [pclCommand](const wchar_t* psz) { return pclCommand->bComplete(psz, kUpToEnd) != 0; };
    // An empty text stays the literal the comparison writes.
    const bool bEmpty = pszText == nullptr || pszText[0] == L'\0';
    return bText(L"(") && _bGetSQLFromValueText(pclCommand, pclSearch, 0) && bText(s_pszDumpOp(NA_OP_AND)) &&
           bText(pstExact->csWrittenSide.pszGet()) && bText(L"=") && bText(pstExact->csWrittenOpen.pszGet()) &&
           (bEmpty ? bText(pszEmptyText(pclCommand)) : _bAddValueParameter(pclCommand, pclSearch, &clValue, 0) != 0) &&
           bText(pstExact->csWrittenClose.pszGet()) && bText(L")");
}

int CNAExpression::_bGetSQLFromValueText(CNACommand* pclCommand, CNAConditionParameters* pclSearch,
                                         int bNullAlternative)
{
    CAny clValue;
    if (m_pclValue == nullptr || !m_pclValue->bGetValue(&clValue))
        return 0;
    const wchar_t* pszText = NA_pszWideTextOf(&clValue);
    const bool bEmpty = pszText == nullptr || pszText[0] == L'\0';
    CNAConnectionDescription* pclConnection = pclCommand->pclGetConnectionNoRef();
    const bool bEqualOrNot = m_eOperator == NA_OP_EQ || m_eOperator == NA_OP_NE;
    const bool bLike =
        bEqualOrNot && (bIsGenerique() || (pclConnection != nullptr && pclConnection->nGetDBKind() == 11));
    const eNA_ITEMTYPE eType = m_pclColumn->eNAGetItemType();
    // A generic search for the empty text finds every text that is not
    // NULL. Not as LIKE '%': through an index on a utf16 or utf32 column the
    // server's range for it ends below the characters past the BMP, and the
    // rows holding one were found or not as the server chose its plan.
    const bool bEveryText = bEmpty && m_eOperator == NA_OP_EQ && bIsGenerique();
    if (!bEveryText && (!bEmpty || eType == NA_IT_UNICODE || eType == NA_IT_MEMOUNICODE))
        return _bGetSQLFromValueUsingParameter(pclCommand, pclSearch, bLike ? 1 : 0, bNullAlternative);
    // An empty 8-bit text, or the empty prefix of any text: no parameter.
    if (bNullAlternative && !pclCommand->bComplete(L"(", 1))
        return 0;
    if (!_FormatItemNameExp(pclCommand, Convert_eNAOperator_To_eOPEXPRESSION(m_eOperator)))
        return 0;
    int bDone;
    if (bEveryText)
        bDone = pclCommand->bComplete(L" IS NOT NULL", kUpToEnd);
    else
        bDone = pclCommand->bComplete(s_pszDumpOp(m_eOperator), kUpToEnd) &&
                pclCommand->bComplete(pszEmptyText(pclCommand), kUpToEnd);
    if (!bDone || (bNullAlternative && !_bAddNullAlternative(pclCommand)))
        return 0;
    _MarkColumnNull(bNullAlternative);
    return 1;
}

int CNAExpression::_bAddBound(CNACommand* pclCommand, CNAConditionParameters* pclSearch, eNAOperator eOp,
                              const CAny* pclBound)
{
    const eNAOperator eNode = m_eOperator;
    m_eOperator = eOp;
    const int bDone = _FormatItemNameExp(pclCommand, Convert_eNAOperator_To_eOPEXPRESSION(eOp)) &&
                      pclCommand->bComplete(s_pszDumpOp(eOp), kUpToEnd) &&
                      _bAddValueParameter(pclCommand, pclSearch, pclBound, 0);
    m_eOperator = eNode;
    return bDone;
}

int CNAExpression::_bAddTimeComparison(CNACommand* pclCommand, eNAOperator eOp, const std::wstring& sLiteral)
{
    const eNAOperator eNode = m_eOperator;
    m_eOperator = eOp;
    const int bDone = _FormatItemNameExp(pclCommand, kPlainColumn) &&
                      pclCommand->bComplete(s_pszDumpOp(eOp), kUpToEnd) &&
                      pclCommand->bComplete(sLiteral.c_str(), kUpToEnd);
    m_eOperator = eNode;
    return bDone;
}

int CNAExpression::_bGetSQLFromValueTime(CNACommand* pclCommand, const wchar_t* pszText, int bNullAlternative,
                                         int* pbDone)
{
    // The column itself against a TIME literal: the host's digits of the
    // column (TIME_FORMAT) are a text that neither orders as the column
    // does (a negative TIME, one beyond a day) nor finds a time given with
    // fewer digits, and a block's next rows follow the column's order.
    *pbDone = 0;
    std::wstring sValue;
    if (!bTimeLiteral(pszText, &sValue))
        return 0;
    const size_t nLength = std::wcslen(pszText);
    // The span of times the value stands for: a prefix of the digits, the
    // times LIKE on them would take ('105' is 10:50 to 11:00); a whole time
    // of a column that keeps more than milliseconds, every time its item
    // shows as that one (10:00:00.000001 is read as 10:00:00.000). Else the
    // time itself.
    static const long kUnits[9] = {36000000, 3600000, 600000, 60000, 10000, 1000, 100, 10, 1};
    long nUnit = 0;
    if (bIsGenerique() && nLength < 9)
        nUnit = kUnits[nLength - 1];
    else if (m_pclColumn->nGetDecimalPart() > 3)
        nUnit = 1;
    const auto bText = [pclCommand](const wchar_t* psz) { return pclCommand->bComplete(psz, kUpToEnd) != 0; };
    if (nUnit == 0) {
        *pbDone = (!bNullAlternative || bText(L"(")) && _bAddTimeComparison(pclCommand, m_eOperator, sValue) &&
                  (!bNullAlternative || _bAddNullAlternative(pclCommand));
        if (*pbDone)
            _MarkColumnNull(bNullAlternative);
        return 1;
    }
    const std::wstring sDigits = std::wstring(pszText) + std::wstring(9 - nLength, L'0');
    const long nHours = std::stol(sDigits.substr(0, 2)), nMinutes = std::stol(sDigits.substr(2, 2)),
               nSeconds = std::stol(sDigits.substr(4, 2)), nMillis = std::stol(sDigits.substr(6, 3));
    const long nEnd = ((nHours * 60 + nMinutes) * 60 + nSeconds) * 1000 + nMillis + nUnit;
    wchar_t szEnd[32];
    std::swprintf(szEnd, sizeof szEnd / sizeof szEnd[0], L"'%ld:%02ld:%02ld.%03ld'", nEnd / 3600000,
                  nEnd / 60000 % 60, nEnd / 1000 % 60, nEnd % 1000);
    const std::wstring sEnd(szEnd);
    if (bNullAlternative && !bText(L"("))
        return 1;
    switch (m_eOperator) {
    case NA_OP_EQ:
        *pbDone = bText(L"(") && _bAddTimeComparison(pclCommand, NA_OP_GE, sValue) &&
                  bText(s_pszDumpOp(NA_OP_AND)) && _bAddTimeComparison(pclCommand, NA_OP_LT, sEnd) && bText(L")");
        break;
    case NA_OP_NE:
        *pbDone = bText(L"(") && _bAddTimeComparison(pclCommand, NA_OP_LT, sValue) &&
                  bText(s_pszDumpOp(NA_OP_OR)) && _bAddTimeComparison(pclCommand, NA_OP_GE, sEnd) && bText(L")");
        break;
    // After the span, or before it.
    case NA_OP_GT:
    case NA_OP_GE:
        *pbDone = _bAddTimeComparison(pclCommand, NA_OP_GE, m_eOperator == NA_OP_GT ? sEnd : sValue);
        break;
    case NA_OP_LT:
    case NA_OP_LE:
        *pbDone = _bAddTimeComparison(pclCommand, NA_OP_LT, m_eOperator == NA_OP_LE ? sEnd : sValue);
        break;
    default:
        return 0;
    }
    if (*pbDone && bNullAlternative)
        *pbDone = _bAddNullAlternative(pclCommand);
    if (*pbDone)
        _MarkColumnNull(bNullAlternative);
    return 1;
}

int CNAExpression::_bGetSQLFromWrittenTime(CNACommand* pclCommand, int bNullAlternative, int* pbWritten)
{
    *pbWritten = 0;
    constexpr int kMySQL = 5;
    CNAConnectionDescription* pclConnection = pclCommand->pclGetConnectionNoRef();
    CAny clValue;
    if ((m_nFlags & FLAG_FROM_RECORD) == 0 || m_eOperator != NA_OP_EQ || bIsGenerique() || m_pclServer != nullptr ||
        pclConnection == nullptr || pclConnection->nGetDBKind() != kMySQL || m_pclValue == nullptr ||
        !m_pclValue->bGetValue(&clValue) || clValue.bIsNull())
        return 1;
    // The item's digits: HHMM, HHMMSS, then up to three of the fraction.
    const wchar_t* pszDigits = NA_pszWideTextOf(&clValue);
    const size_t nDigits = pszDigits != nullptr ? std::wcslen(pszDigits) : 0;
    if (nDigits != 4 && (nDigits < 6 || nDigits > 9))
        return 1;
    for (size_t i = 0; i < nDigits; ++i)
        if (pszDigits[i] < L'0' || pszDigits[i] > L'9')
            return 1;
    std::wstring sLiteral = L"CAST('";
    sLiteral.append(pszDigits, 2).append(L":").append(pszDigits + 2, 2).append(L":");
    sLiteral.append(nDigits > 4 ? std::wstring(pszDigits + 4, 2) : std::wstring(L"00"));
    if (nDigits > 6)
        sLiteral.append(L".").append(pszDigits + 6, nDigits - 6);
    // As the server stored what the host wrote: cut to the column's
    // fraction digits as a write cuts it.
    const int nFraction = m_pclColumn->nGetDecimalPart();
    sLiteral += L"' AS TIME";
    if (nFraction > 0 && nFraction <= 6)
        sLiteral += L"(" + std::to_wstring(nFraction) + L")";
    sLiteral += L")";
    if ((bNullAlternative && !pclCommand->bComplete(L"(", 1)) || !_FormatItemNameExp(pclCommand, kPlainColumn) ||
        !pclCommand->bComplete(s_pszDumpOp(m_eOperator), kUpToEnd) ||
        !pclCommand->bComplete(sLiteral.c_str(), kUpToEnd) || (bNullAlternative && !_bAddNullAlternative(pclCommand)))
        return 0;
    _MarkColumnNull(bNullAlternative);
    *pbWritten = 1;
    return 1;
}

int CNAExpression::_bGetSQLFromValueDateTime(CNACommand* pclCommand, CNAConditionParameters* pclSearch,
                                             int bNullAlternative)
{
    if (m_pclColumn->eNAGetItemType() == NA_IT_HEURE) {
        int bWritten = 0;
        if (!_bGetSQLFromWrittenTime(pclCommand, bNullAlternative, &bWritten))
            return 0;
        if (bWritten)
            return 1;
    }
    const eNA_ITEMTYPE eType = m_pclColumn->eNAGetItemType();
    CNAConnectionDescription* pclConnection = pclCommand->pclGetConnectionNoRef();
    CAny clValue;
    const bool bValue = m_pclValue != nullptr && m_pclValue->bGetValue(&clValue);
    // A TIME the host wrote names its row as the server stored it (its
    // fraction cut to the column's), not by the time the host's item shows.
    if (eType == NA_IT_HEURE && bValue && pclConnection != nullptr && !pclConnection->bSupportItemTime() &&
        m_pclColumn->eGetTypeColonne() == 0 && _pstStoredForm() == nullptr) {
        CAny clDigits(clValue);
        int bDone = 0;
        if (_bGetSQLFromValueTime(pclCommand, NA_pszWideTextOf(&clDigits), bNullAlternative, &bDone))
            return bDone;
    }
    const bool bEqualOrNot = m_eOperator == NA_OP_EQ || m_eOperator == NA_OP_NE;
    // A generic search's continuation goes past the prefix's group (its
    // first instant after it) or before it, not past the prefix's own text.
    const bool bContinuation = m_eOperator == NA_OP_GT || m_eOperator == NA_OP_LT;
    if ((!bEqualOrNot && !bContinuation) || !bIsGenerique() || !bValue)
        return _bGetSQLFromValueUsingParameter(pclCommand, pclSearch, 0, bNullAlternative);
    CAny clText(clValue);
    const wchar_t* pszText = NA_pszWideTextOf(&clText);
    const size_t nLength = pszText != nullptr ? std::wcslen(pszText) : 0;
    size_t nFull = 17;
    if (eType == NA_IT_HEURE)
        nFull = m_pclColumn->nGetLogicalSize() > 0 ? static_cast<size_t>(m_pclColumn->nGetLogicalSize()) : 0;
    else if (eType == NA_IT_DATE8)
        nFull = 8;
    if (pszText == nullptr || nLength == nFull)
        return _bGetSQLFromValueUsingParameter(pclCommand, pclSearch, 0, bNullAlternative);
    // Time items kept as text match their prefix.
    if (eType == NA_IT_HEURE && pclConnection != nullptr && !pclConnection->bSupportItemTime())
        return _bGetSQLFromValueUsingParameter(pclCommand, pclSearch, bEqualOrNot ? 1 : 0, bNullAlternative);

    CAny clMin;
    CAny clMax;
    if (!s_bGetBorneRechercheDateGenerique(eType, &clText, &clMin, &clMax))
        return _bGetSQLFromValueUsingParameter(pclCommand, pclSearch, 0, bNullAlternative);
    // A YEAR ends with 2155: a span that runs past it has no end.
    int nMaxYear = 0;
    if (!clMax.bIsNull() && NA_bYearColumn(m_pclColumn) && bYearOfBound(clMax, &nMaxYear) && nMaxYear > 2155)
        clMax.SetNull();
    int bDone;
    if (m_eOperator == NA_OP_EQ) {
        // Within [min, max[; without a first instant after the prefix,
        // from min on.
        bDone = _bAddBound(pclCommand, pclSearch, NA_OP_GE, &clMin);
        if (bDone && !clMax.bIsNull())
            bDone = pclCommand->bComplete(s_pszDumpOp(NA_OP_AND), kUpToEnd) &&
                    _bAddBound(pclCommand, pclSearch, NA_OP_LT, &clMax);
    } else if (m_eOperator == NA_OP_LT) {
        bDone = _bAddBound(pclCommand, pclSearch, NA_OP_LT, &clMin);
    } else if (m_eOperator == NA_OP_GT) {
        // Nothing comes after a group that runs to the end.
        bDone = clMax.bIsNull() ? pclCommand->bComplete(s_pszDumpOp(NA_OP_FALSE), kUpToEnd)
                                : _bAddBound(pclCommand, pclSearch, NA_OP_GE, &clMax);
    } else if (clMax.bIsNull()) {
        bDone = _bAddBound(pclCommand, pclSearch, NA_OP_LT, &clMin);
    } else {
        // Outside [min, max[.
        bDone = pclCommand->bComplete(L"(", 1) && _bAddBound(pclCommand, pclSearch, NA_OP_LT, &clMin) &&
                pclCommand->bComplete(s_pszDumpOp(NA_OP_OR), kUpToEnd) &&
                _bAddBound(pclCommand, pclSearch, NA_OP_GE, &clMax) && pclCommand->bComplete(L")", 1);
    }
    if (!bDone)
        return 0;
    _MarkColumnNull(0);
    return 1;
}
