// The parsed-query adapter: taking the parse's lists, choosing the keys and
// the best parse item, enumerating, and the clause positions.
#include "native/sql/sql_parser_info.h"

#include <climits>
#include <cwchar>
#include <new>

#include "native/driver/error_object.h"
#include "native/driver/host_query_parameters.h"
#include "native/model/item_rules.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/sql/sql_lexis.h"

CSQLParserInfo::CSQLParserInfo(CNAError* pclError, ISQLParserInformation* piParse, INAQueryParametersValue* piValues,
                               int bWithoutClauses)
    : m_pclError(pclError)
{
    // The error object is referenced before Set runs, so that _ReleaseAll, on a throw from Set,
    // gives back this reference along with whatever Set had already taken.
    if (m_pclError != nullptr)
        m_pclError->AddRef();
    // A host call may throw while the query is taken; no destructor runs
    // then, so what is held so far is given back here.
    try {
        Set(piParse, piValues, bWithoutClauses);
    } catch (...) {
        _ReleaseAll();
        throw;
    }
}

CSQLParserInfo::~CSQLParserInfo()
{
    _ReleaseAll();
}

// _Clear goes first: it drops the array elements and the WHERE and HAVING trees taken from the
// parse before the parse itself is released. Each pointer is nulled after its release, so a second
// call finds nothing left to give back.
void CSQLParserInfo::_ReleaseAll()
{
    _Clear();
    if (m_piParse != nullptr)
        m_piParse->nExternalRelease();
    m_piParse = nullptr;
    if (m_piValues != nullptr)
        m_piValues->nExternalRelease();
    m_piValues = nullptr;
    SetRecord(nullptr);
    if (m_pclError != nullptr)
        m_pclError->nRelease();
    m_pclError = nullptr;
}

// Leaves the parse, the bind variables, the record and the error object held; Set and _ReleaseAll
// see to those. The key and best-item pointers hold no references of their own into the output
// items being emptied, so they are nulled with them.
void CSQLParserInfo::_Clear()
{
    m_tabFrom.SupprimeTout();
    m_tabRubriques.SupprimeTout();
    m_tabGroupe.SupprimeTout();
    m_tabOrderBy.SupprimeTout();
    // The memo's entries point at the ORDER BY elements emptied just above and must not outlive
    // them.
    m_tabOrderMatch.clear();
    // The host owns its assignments and insertions: nothing to release.
    m_tabUpdate.SupprimeToutEtLibere();
    m_tabInsert.SupprimeToutEtLibere();
    // Cursors back at -1, so the next enumeration without a restart still begins at the first
    // element.
    m_nFromCursor = m_nRubriqueCursor = m_nGroupeCursor = m_nOrderByCursor = -1;
    m_nUpdateCursor = m_nInsertCursor = -1;
    m_bCalculated = 0;
    m_bAggregate = 0;
    m_piBestParseItem = m_piBestKey = m_piUniqueKey = m_piKey = m_piOrderByItem = nullptr;
    m_eTypeRequete = 0;
    if (m_piWhere != nullptr)
        m_piWhere->dwRelease();
    m_piWhere = nullptr;
    if (m_piFurther != nullptr)
        m_piFurther->dwRelease();
    m_piFurther = nullptr;
}

void CSQLParserInfo::Set(ISQLParserInformation* piParse, INAQueryParametersValue* piValues, int bWithoutClauses)
{
    // The new parse is held before the old one goes: they may be the same.
    if (piParse != nullptr)
        piParse->ExternalAddRef();
    _Clear();
    if (m_piParse != nullptr)
        m_piParse->nExternalRelease();
    m_piParse = piParse;
    m_bCondition = bWithoutClauses ? 1 : 0;
    // What was found of the former text is not this one's.
    _ForgetTextReadings();
    // The cached answers go back to "not yet": each is found again from the new parse on its first
    // question.
    m_nWhyNoSourceRow = -2;
    m_pszWhyNoSourceRow = nullptr;
    m_nUndescribed = -1;
    m_nGroupsRows = -1;
    m_nHavingMisreads = -1;

    if (piParse != nullptr) {
        // An argument of 1 restarts the parse's enumeration, 0 continues it. A reference is taken
        // only when Ajoute succeeds, so an element that could not be added holds none.
        for (IInfoFrom* pi = piParse->piEnumFrom(1); pi != nullptr; pi = piParse->piEnumFrom(0)) {
            if (m_tabFrom.Ajoute(pi))
                m_tabFrom._AddRef(pi);
        }
        for (IInfoRubrique* pi = piParse->piEnumRubrique(1); pi != nullptr; pi = piParse->piEnumRubrique(0)) {
            if (!m_tabRubriques.Ajoute(pi))
                continue;
            m_tabRubriques._AddRef(pi);
            // One item that is not a plain table item is enough to mark the query as computed.
            if (!pi->bIsItem())
                m_bCalculated = 1;
            const IExpOpExpression* piRoot = pi->piGetExpression();
            if (piRoot != nullptr && s_bIsGroupmentColumn(piRoot->eGetOperator()))
                m_bAggregate = 1;
            // The FROM list is complete by now, so keys are sought only for a one-table query.
            // Once an item with a unique, not-null key is found, m_piBestKey is set and later
            // items are not looked at.
            if (m_tabFrom.nGetNbElement() == 1 && m_piBestKey == nullptr)
                _ChooseKeys(pi);
        }

        if (!bWithoutClauses) {
            for (IInfoGroupe* pi = piParse->piEnumGroupe(1); pi != nullptr; pi = piParse->piEnumGroupe(0)) {
                // GROUP BY elements are kept as copies, each holding its own reference. A copy
                // that cannot be allocated is skipped, and one that cannot be added is released,
                // so no copy is left unowned.
                CInfoGroupe* pclCopy = new (std::nothrow) CInfoGroupe(pi);
                if (pclCopy == nullptr)
                    continue;
                m_tabGroupe._AddRef(pclCopy);
                if (!m_tabGroupe.Ajoute(pclCopy))
                    m_tabGroupe._Release(pclCopy);
            }
            for (IInfoOrderBy* pi = piParse->piEnumOrderBy(1); pi != nullptr; pi = piParse->piEnumOrderBy(0)) {
                if (m_tabOrderBy.Ajoute(pi))
                    m_tabOrderBy._AddRef(pi);
            }
            // The first ORDER BY element's index picks the browse item. An index outside the
            // output items gives null, and the choice below then falls back to the keys.
            if (m_tabOrderBy.nGetNbElement() > 0) {
                m_piOrderByItem = piGetRubriqueOUT(m_tabOrderBy[0]->nGetIndex());
                m_piBestParseItem = m_piOrderByItem;
            }
        }

        // Example: no ORDER BY, item a with duplicates, item b unique but nullable. _ChooseKeys
        // sets m_piKey to a, then m_piUniqueKey to b, and m_piBestKey stays null, so b is chosen.
        // With no key at all, the first output item is chosen.
        if (m_piBestParseItem == nullptr && m_tabRubriques.nGetNbElement() > 0) {
            m_piBestParseItem = m_piBestKey != nullptr     ? m_piBestKey
                                : m_piUniqueKey != nullptr ? m_piUniqueKey
                                : m_piKey != nullptr       ? m_piKey
                                                           : m_tabRubriques[0];
        }

        m_eTypeRequete = piParse->eGetTypeRequete();
        // Assignments and insertions are stored only for UPDATE and INSERT queries, without
        // references.
        if (m_eTypeRequete == TYPEREQUETE_UPDATE) {
            for (IInfoAffectation* pi = piParse->piEnumAffectation(1); pi != nullptr;
                 pi = piParse->piEnumAffectation(0))
                m_tabUpdate.Ajoute(pi);
        } else if (m_eTypeRequete == TYPEREQUETE_INSERT) {
            for (IInfoInsertion* pi = piParse->piEnumInsertion(1); pi != nullptr; pi = piParse->piEnumInsertion(0))
                m_tabInsert.Ajoute(pi);
        }
        // The WHERE tree is taken even without clauses, because a condition's parse needs it. Only
        // the HAVING tree is left out.
        m_piWhere = piParse->piGetWhereExpression();
        if (m_piWhere != nullptr)
            m_piWhere->dwAddRef();
        if (!bWithoutClauses) {
            m_piFurther = piParse->piGetHavingExpression();
            if (m_piFurther != nullptr)
                m_piFurther->dwAddRef();
        }
    }

    // Same order as for the parse: the new values are referenced before the former ones are
    // released, since both may be one object. The values are kept even when there is no parse.
    if (piValues != nullptr)
        piValues->ExternalAddRef();
    if (m_piValues != nullptr)
        m_piValues->nExternalRelease();
    m_piValues = piValues;
}

// Keys made of several items are never chosen. A unique, not-null key fills all three slots,
// overriding earlier choices. A unique key fills the unique and plain slots only if they are
// empty. A key with duplicates fills only an empty plain slot.
void CSQLParserInfo::_ChooseKeys(IInfoRubrique* piItem)
{
    INAItemDescription* piDescription = piGetItemDescription(piItem);
    if (piDescription == nullptr)
        return;
    if (!piDescription->bIsComposedKey()) {
        if (NA_bUniqueNotNull(piDescription)) {
            m_piBestKey = m_piUniqueKey = m_piKey = piItem;
        } else if (piDescription->bUnique()) {
            if (m_piUniqueKey == nullptr)
                m_piUniqueKey = piItem;
            if (m_piKey == nullptr)
                m_piKey = piItem;
        } else if (piDescription->bDuplicates() && m_piKey == nullptr) {
            m_piKey = piItem;
        }
    }
    piDescription->nExternalRelease();
}

void CSQLParserInfo::SetRecord(CNARecord* pclRecord)
{
    // The new record is referenced before the former is released, so passing the record already
    // held cannot drop its last reference first.
    if (pclRecord != nullptr)
        REF_AddRef(pclRecord);
    CNARecord* pclFormer = m_pclRecord;
    m_pclRecord = pclRecord;
    if (pclFormer != nullptr)
        REF_Release(pclFormer);
}

// --- Enumerations -----------------------------------------------------------

template <class T>
T* CSQLParserInfo::_pEnum(const CTTableau<T*>& tab, int32_t& nCursor, int bRestart)
{
    // Example with two elements: a restart sets the cursor to -1 and returns element 0, the next
    // call returns element 1. The next call finds 1 + 1 >= 2, leaves the cursor at 2 and returns
    // null. It keeps returning null until a restart.
    if (bRestart)
        nCursor = -1;
    if (nCursor + 1 >= tab.nGetNbElement()) {
        nCursor = tab.nGetNbElement();
        return nullptr;
    }
    return tab[++nCursor];
}

IInfoFrom* CSQLParserInfo::piEnumFichierFrom(int bRestart)
{
    return _pEnum<IInfoFrom>(m_tabFrom, m_nFromCursor, bRestart);
}

IInfoRubrique* CSQLParserInfo::piEnumRubriqueOUT(int bRestart)
{
    return _pEnum<IInfoRubrique>(m_tabRubriques, m_nRubriqueCursor, bRestart);
}

IInfoGroupe* CSQLParserInfo::piEnumRubriqueClauseGroupe(int bRestart)
{
    // The GROUP BY copies are CInfoGroupe and are handed out as the interface they implement.
    return _pEnum<CInfoGroupe>(m_tabGroupe, m_nGroupeCursor, bRestart);
}

IInfoOrderBy* CSQLParserInfo::piEnumRubriqueClauseOrder(int bRestart)
{
    return _pEnum<IInfoOrderBy>(m_tabOrderBy, m_nOrderByCursor, bRestart);
}

IInfoAffectation* CSQLParserInfo::piEnumRubriqueUpdate(int bRestart)
{
    return _pEnum<IInfoAffectation>(m_tabUpdate, m_nUpdateCursor, bRestart);
}

IInfoInsertion* CSQLParserInfo::piEnumRubriqueInsert(int bRestart)
{
    return _pEnum<IInfoInsertion>(m_tabInsert, m_nInsertCursor, bRestart);
}

IInfoFrom* CSQLParserInfo::piGetFichierFrom(int n) const
{
    return n >= 0 && n < m_tabFrom.nGetNbElement() ? m_tabFrom[n] : nullptr;
}

IInfoRubrique* CSQLParserInfo::piGetRubriqueOUT(int n) const
{
    return n >= 0 && n < m_tabRubriques.nGetNbElement() ? m_tabRubriques[n] : nullptr;
}

IInfoOrderBy* CSQLParserInfo::piGetRubriqueClauseOrder(int n) const
{
    return n >= 0 && n < m_tabOrderBy.nGetNbElement() ? m_tabOrderBy[n] : nullptr;
}

// --- The query --------------------------------------------------------------

const wchar_t* CSQLParserInfo::pszGetRequete() const
{
    const wchar_t* pszHost = m_piParse != nullptr ? m_piParse->pszGetRequete() : nullptr;
    if (pszHost == nullptr)
        return nullptr;
    // Looked for once and kept; a text longer than a long can count is kept whole. Example: for
    // "SELECT 1; -- x" the final ';' is at 8, so "SELECT 1" is copied and returned from then on.
    if (m_nStatementEnd == -2) {
        const size_t nHost = std::wcslen(pszHost);
        m_nStatementEnd = nHost <= static_cast<size_t>(LONG_MAX)
                              ? NA_nFinalSemicolon(pszHost, static_cast<long>(nHost), m_nSqlMode)
                              : -1;
        if (m_nStatementEnd >= 0) {
            try {
                m_sStatement.assign(pszHost, static_cast<size_t>(m_nStatementEnd));
            } catch (const std::bad_alloc&) {
                // Without room for the copy the text goes with its ';', for
                // the server to take or refuse.
                m_nStatementEnd = -1;
            }
        }
    }
    // The pointer returned is either into the kept copy or into the host's own text, valid while
    // the parse or the copy lasts.
    return m_nStatementEnd >= 0 ? m_sStatement.c_str() : pszHost;
}

long CSQLParserInfo::nGetWhereStart() const
{
    return m_piParse != nullptr ? m_piParse->nGetWhereStart() : 0;
}

long CSQLParserInfo::nGetWhereEnd() const
{
    return m_piParse != nullptr ? m_piParse->nGetWhereEnd() : -1;
}

long CSQLParserInfo::nGetOrderByStart() const
{
    return m_piParse != nullptr ? m_piParse->nGetOrderByStart() : 0;
}

long CSQLParserInfo::nGetHavingStart() const
{
    return m_piParse != nullptr ? m_piParse->nGetHavingStart() : 0;
}

long CSQLParserInfo::nGetHavingEnd() const
{
    return m_piParse != nullptr ? m_piParse->nGetHavingEnd() : -1;
}

long CSQLParserInfo::nGetGroupByEnd() const
{
    return m_piParse != nullptr ? m_piParse->nGetGroupByEnd() : -1;
}

long CSQLParserInfo::nGetQueryEnd() const
{
    return m_piParse != nullptr ? m_piParse->nGetEnd() : -1;
}

CTabValParser* CSQLParserInfo::pclGetClauseList() const
{
    return m_piParse != nullptr ? m_piParse->pclGetClauseList() : nullptr;
}

const wchar_t* CSQLParserInfo::pszGetBestParseItem() const
{
    return m_piBestParseItem != nullptr ? m_piBestParseItem->pszGetNom() : nullptr;
}

const wchar_t* CSQLParserInfo::pszGetOrderByItem() const
{
    return m_piOrderByItem != nullptr ? m_piOrderByItem->pszGetNom() : nullptr;
}
