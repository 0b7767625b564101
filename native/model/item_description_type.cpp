// The item description's type: changes and completion from another
// description or from the host's information on a computed item, and the
// test whether another item's values fit this one.
#include "native/model/data_source_description.h"
#include "native/model/host_info_rubrique.h"
#include "native/model/item_description.h"

namespace {

// Host functions whose Unicode results are handed over as 8-bit text.
constexpr int kFunctionAnsiResult1 = 95;
constexpr int kFunctionAnsiResult2 = 96;

// The types bTypeMatch compares by digit and decimal counts rather than by exact type, including
// the money, time-length and auto-identifier types.
bool bIntegralFamily(eNA_ITEMTYPE eType)
{
    switch (eType) {
    case NA_IT_IDAUTO:
    case NA_IT_I2:
    case NA_IT_I1:
    case NA_IT_I4:
    case NA_IT_UI2:
    case NA_IT_UI1:
    case NA_IT_MONETAIRE:
    case NA_IT_I8:
    case NA_IT_UI8:
    case NA_IT_UI4:
    case NA_IT_TIMELENGHT:
    case NA_IT_IDAUTO4:
        return true;
    default:
        return false;
    }
}

// Whether the other type is integral with digit and decimal counts within
// the given ones.
bool bIntegralWithin(eNA_ITEMTYPE eOther, int nDigits, int nDecimals)
{
    int nOtherDigits = 0;
    int nOtherDecimals = 0;
    // A type s_bGetDecimalInfo does not count as integral never fits, e.g. R8 or TEXTE into an I8.
    if (!CNAItemDescription::s_bGetDecimalInfo(ConverteItemToZLType(eOther), &nOtherDigits, &nOtherDecimals))
        return false;
    return nOtherDigits <= nDigits && nOtherDecimals <= nDecimals;
}

}  // namespace

// Run after each type change here, so the default value always carries the item's current runtime
// type.
void CNAItemDescription::_UpdateDefaultValueType()
{
    const unsigned short nZLType = eGetItemZLType();
    // A cast result above 99 counts as a failure; only then is the value replaced by an empty
    // value of the new type.
    if (m_clDefaultValue.__nCastTo(nZLType, nullptr, 0) > 99) {
        // A NULL default (no default) stays NULL, as a cast would leave it.
        const bool bNull = m_clDefaultValue.bIsNull();
        m_clDefaultValue.__SetType(nZLType, 0);
        m_clDefaultValue.SetNull(bNull);
    }
}

// Shared by both bChangeType overloads, which set the database type code before calling it.
void CNAItemDescription::_CopyTypeFrom(INAItemDescription* piOther, int bKeepAutoIncrement)
{
    m_nDimension = static_cast<uint32_t>(piOther->nGetDimension());
    m_nItemSize = static_cast<uint32_t>(piOther->nGetItemSize());
    m_eItemType = piOther->eNAGetItemType();
    m_csDBType.Set(piOther->pszGetDBType());
    // The cached sort-weight answer was worked out from the old type text, so it is cleared along
    // with it.
    m_nSortWeightBytes = -1;
    // Without bKeepAutoIncrement an IDAUTO becomes I8 and an IDAUTO4 becomes I4, so the item holds
    // plain integers.
    if (!bKeepAutoIncrement && (m_eItemType == NA_IT_IDAUTO || m_eItemType == NA_IT_IDAUTO4)) {
        m_eItemType = m_eItemType == NA_IT_IDAUTO ? NA_IT_I8 : NA_IT_I4;
        m_nIntegerPart = 0;
        m_nDecimalPart = 0;
    } else if (m_eItemType == NA_IT_DECIMAL) {
        m_nIntegerPart = piOther->nGetIntegerPart();
        m_nDecimalPart = piOther->nGetDecimalPart();
    } else if (m_eItemType == NA_IT_HEURE || m_eItemType == NA_IT_DATETIME) {
        // HEURE and DATETIME take only the other's fractional digits; the integer part stays as it
        // was.
        m_nDecimalPart = piOther->nGetDecimalPart();
    } else {
        m_nIntegerPart = 0;
        m_nDecimalPart = 0;
    }
    _UpdateDefaultValueType();
}

int CNAItemDescription::bChangeType(INAItemDescription* piOther, int bKeepAutoIncrement)
{
    if (piOther == nullptr)
        return 1;
    // The interface does not expose the other's database type code, so it is cleared here; the
    // overload for CNAItemDescription copies it instead.
    m_eDBType = 0;
    _CopyTypeFrom(piOther, bKeepAutoIncrement);
    return 1;
}

int CNAItemDescription::bChangeType(CNAItemDescription* pclOther, int bKeepAutoIncrement)
{
    if (pclOther == nullptr)
        return 1;
    m_eDBType = pclOther->m_eDBType;
    _CopyTypeFrom(pclOther, bKeepAutoIncrement);
    return 1;
}

int CNAItemDescription::bCompleteDescription(INAItemDescription* piOther, int bUnique, unsigned nKeyIndice)
{
    if (piOther == nullptr)
        return 1;
    // piOther has the interface type, so the overload that clears the database type code runs;
    // bUnique also acts as bKeepAutoIncrement, so with 0 an auto identifier becomes a plain
    // integer.
    bChangeType(piOther, bUnique);
    m_csExtendedInfo.Set(piOther->pszGetExtendedInfo());
    m_csCaption.Set(piOther->pszGetCaption());
    if (piOther->bIsKey()) {
        // Rebuilt from the other; the composite flag is never carried over.
        uint16_t wFlags = 0;
        if (piOther->bGetAscendant(-1))
            wFlags |= NA_KEY_ASCENDING;
        if (piOther->bGetDescendant(-1))
            wFlags |= NA_KEY_DESCENDING;
        if (piOther->bGetIgnoreCase(-1))
            wFlags |= NA_KEY_IGNORE_CASE;
        if (piOther->bGetIgnorePunctuation(-1))
            wFlags |= NA_KEY_IGNORE_PUNCTUATION;
        if (piOther->bGetIgnoreAccent(-1))
            wFlags |= NA_KEY_IGNORE_ACCENT;
        // With bUnique 0 every key becomes a key with duplicates; with 1 a primary other gives
        // UNIQUE plus PRIMARY, because bUnique counts primary keys as unique.
        if (!bUnique) {
            wFlags |= NA_KEY_DUPLICATES;
        } else {
            wFlags |= piOther->bUnique() ? NA_KEY_UNIQUE : NA_KEY_DUPLICATES;
            if (piOther->bPrimary())
                wFlags |= NA_KEY_PRIMARY;
        }
        m_wKeyFlags = wFlags;
        // When the other is not a key, the existing key flags and key index are left untouched.
        m_nKeyIndice = static_cast<int32_t>(nKeyIndice);
    }
    m_csNameInSource.Set(piOther->pszGetNameInSource());
    m_csSourceName.Set(piOther->pszGetSourceName());
    // The column's character set goes with it: a query's 8-bit item of a
    // cp1251 column must not narrow a searched text to code page 1252.
    const auto* pclOther = dynamic_cast<const CNAItemDescription*>(piOther);
    // When the other is not a CNAItemDescription, the flag is cleared and the collation emptied.
    _SetOption(NA_OPT_TEXT_BEYOND_LATIN1, pclOther != nullptr && pclOther->bTextBeyondLatin1());
    m_csCollation.Set(pclOther != nullptr ? pclOther->pszGetCollation() : L"");
    return 1;
}

int CNAItemDescription::bCompleteDescriptionCalcul(IInfoRubrique* piInfo)
{
    // A computed item has no column, so its name in the source is its own name and it has no
    // source name.
    m_csNameInSource.Set(m_csName.pszGet());
    m_csSourceName.Vide();
    if (piInfo == nullptr)
        return 1;
    // The calculated value is stored even on the paths that leave the type as it is.
    m_dwCalculValue = piInfo->dwGetCalculValue();
    const int eQFType = piInfo->eGetQFType();
    if (eQFType == QF_TYPE_NONE || eQFType == QF_TYPE_LAST)
        return 1;

    const int nFunction = piInfo->nGetFunctionCode();
    // For these two functions only Unicode types narrow, e.g. a UNICODE item of size 40 becomes
    // TEXTE of size 20; every other type stays as it is.
    if (nFunction == kFunctionAnsiResult1 || nFunction == kFunctionAnsiResult2) {
        if (m_eItemType == NA_IT_UNICODE) {
            m_eItemType = NA_IT_TEXTE;
            m_nItemSize /= 2;
            m_clDefaultValue.__SetType(ZLTYPE_PSTRW, 0);
        } else if (m_eItemType == NA_IT_MEMOUNICODE) {
            m_eItemType = NA_IT_MEMOTEXTE;
            m_clDefaultValue.__SetType(ZLTYPE_PSTRW, 0);
        }
        return 1;
    }

    // Engine types 29, 40 and 30 are the memo forms of text, Unicode text
    // and binary: an item that already has the matching plain form keeps it.
    if (eQFType == 29 || eQFType == 40 || eQFType == 30) {
        if ((eQFType == 29 && m_eItemType == NA_IT_TEXTE) || (eQFType == 40 && m_eItemType == NA_IT_UNICODE) ||
            (eQFType == 30 && m_eItemType == NA_IT_BINAIRE))
            return 1;
        // Memo items take 8 as their size here instead of the size the host reports.
        m_nItemSize = 8;
    } else {
        m_nItemSize = static_cast<uint32_t>(piInfo->nGetSize());
    }

    const eNA_ITEMTYPE eNew = CNADataSourceDescription::g_eGetNAItemType(static_cast<eQFTYPES>(eQFType));
    // The digit counts are kept only while the item stays DECIMAL.
    if (m_eItemType == NA_IT_DECIMAL && eNew != NA_IT_DECIMAL) {
        m_nIntegerPart = 0;
        m_nDecimalPart = 0;
    }
    m_eItemType = eNew;
    _UpdateDefaultValueType();
    return 1;
}

int CNAItemDescription::bTypeMatch(const INAItemDescription* piOther, int bAnsi, int bLenientDates) const
{
    if (piOther == nullptr)
        return 0;
    // Works on local copies, so the narrowing under bAnsi leaves both descriptions unchanged.
    eNA_ITEMTYPE eThis = m_eItemType;
    uint32_t nThisSize = m_nItemSize;
    eNA_ITEMTYPE eOther = piOther->eNAGetItemType();
    uint32_t nOtherSize = static_cast<uint32_t>(piOther->nGetItemSize());
    // Under bAnsi, a UNICODE item of size 20 is compared as TEXTE of size 10, so a TEXTE of 12 no
    // longer fits.
    if (bAnsi) {
        s_Type2Ansi(&eThis, &nThisSize);
        s_Type2Ansi(&eOther, &nOtherSize);
    }

    if (eThis == eOther) {
        switch (eThis) {
        case NA_IT_TEXTE:
        case NA_IT_HEURE:
        case NA_IT_BINAIRE:
        case NA_IT_UNICODE:
            // A sized type fits when the other is no larger, e.g. TEXTE 30 fits into TEXTE 50 but
            // TEXTE 60 does not.
            return nOtherSize <= nThisSize;
        case NA_IT_DECIMAL:
            return piOther->nGetIntegerPart() <= m_nIntegerPart && piOther->nGetDecimalPart() <= m_nDecimalPart;
        case NA_IT_DATETIME:
            // With bLenientDates, any fractional precision is accepted.
            return bLenientDates || piOther->nGetDecimalPart() <= m_nDecimalPart;
        default:
            return 1;
        }
    }

    // Equal types returned above, so only differing types reach this point; e.g. whether an I2
    // fits into an I4 depends on their digit counts.
    if (bIntegralFamily(eThis)) {
        int nDigits = 0;
        int nDecimals = 0;
        s_bGetDecimalInfo(ConverteItemToZLType(eThis), &nDigits, &nDecimals);
        return bIntegralWithin(eOther, nDigits, nDecimals);
    }
    switch (eThis) {
    case NA_IT_R8:
        return eOther == NA_IT_R4;
    case NA_IT_DATE6:
    case NA_IT_HEURE:
        return eOther == NA_IT_DATETIME && bLenientDates;
    case NA_IT_DATE8:
        return eOther == NA_IT_DATE6 || (eOther == NA_IT_DATETIME && bLenientDates);
    case NA_IT_MEMOTEXTE:
        return eOther == NA_IT_IMAGE || eOther == NA_IT_TEXTE;
    case NA_IT_MEMOBINAIRE4:
    case NA_IT_MEMOBINAIRE:
        return eOther == NA_IT_BINAIRE;
    case NA_IT_DATETIME:
        return eOther == NA_IT_DATE6 || eOther == NA_IT_HEURE || eOther == NA_IT_DATE8;
    case NA_IT_UNICODE:
        // Doubled in 64 bits so the product cannot wrap; e.g. a UNICODE item of size 20 takes a
        // TEXTE of up to size 40.
        return eOther == NA_IT_TEXTE && static_cast<uint64_t>(nOtherSize) <= 2 * static_cast<uint64_t>(nThisSize);
    case NA_IT_MEMOUNICODE:
        return eOther == NA_IT_TEXTE || eOther == NA_IT_MEMOTEXTE || eOther == NA_IT_IMAGE ||
               eOther == NA_IT_UNICODE;
    case NA_IT_DECIMAL:
        // The precision is the integer part plus the decimal part, and the other's decimals must
        // also fit within the scale.
        return bIntegralWithin(eOther, nGetPrecision(), m_nDecimalPart);
    default:
        return 0;
    }
}
