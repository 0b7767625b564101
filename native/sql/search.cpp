// A search's life: set-up, the switch between its first condition and its
// continuations, equality and clone.
#include <cwchar>

#include "common/text/any_calcul.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/item_rules.h"
#include "native/model/record.h"
#include "native/sql/search.h"

CNARecherche::CNARecherche() = default;

// Each non-null argument gets one reference here; the destructor gives both back, so a search
// keeps its error object and connection alive for as long as it exists.
CNARecherche::CNARecherche(CNAError* pclError, CNAConnectionDescription* pclConnection)
    : m_pclError(pclError), m_pclConnection(pclConnection)
{
    if (m_pclError != nullptr)
        REF_AddRef(m_pclError);
    if (m_pclConnection != nullptr)
        REF_AddRef(m_pclConnection);
}

CNARecherche::~CNARecherche()
{
    // The four condition trees, the fetch item's external reference and the kept search are
    // released before the connection and error object that the constructor referenced.
    _DropExpressions();
    _SetFetchItem(nullptr);
    KeepSearch(nullptr);
    if (m_pclConnection != nullptr)
        REF_Release(m_pclConnection);
    if (m_pclError != nullptr)
        REF_Release(m_pclError);
    // Parameters are released last, through the inherited list, one reference each.
    RemoveAllParameters();
}

CNAExpression* CNARecherche::pclAllocExpression()
{
    return new (std::nothrow) CNAExpression(m_pclError);
}

CNARecherche* CNARecherche::_pclAllocRecherche()
{
    // The new search shares this one's error object and connection, and the constructor adds a
    // reference on each of them.
    return new (std::nothrow) CNARecherche(m_pclError, m_pclConnection);
}

CNARecherche* CNARecherche::pclClone()
{
    // _pclAllocRecherche is virtual, so a derived search clones into its own class.
    CNARecherche* pclClone = _pclAllocRecherche();
    if (pclClone == nullptr)
        return nullptr;
    pclClone->m_nState = m_nState;
    pclClone->m_nDirection = m_nDirection;
    pclClone->m_bCancelled = m_bCancelled;
    pclClone->m_nOptions = m_nOptions;
    // The clone takes a reference on the same four trees rather than copies, so a change made to a
    // node through either search shows in both.
    _SetExpression(&pclClone->m_pclFirst, m_pclFirst);
    _SetExpression(&pclClone->m_pclForward, m_pclForward);
    _SetExpression(&pclClone->m_pclBackward, m_pclBackward);
    _SetExpression(&pclClone->m_pclCurrent, m_pclCurrent);
    // Only parameters the clone's list accepted get a reference, which keeps each reference
    // matched to one list entry.
    const CNARefArray<CNAParameter>& tab = tabGetParameters();
    for (int n = 0; n < tab.nGetNbElement(); ++n) {
        CNAParameter* pclParameter = tab[n];
        if (pclParameter != nullptr && pclClone->m_tabParameters.Ajoute(pclParameter))
            REF_AddRef(pclParameter);
    }
    // The fetch item and the inexact item are not copied here; pclCloneInForce adds the fetch
    // item.
    pclClone->m_clValue = m_clValue;
    // KeepSearch on the clone flattens the chain again and takes its own reference on the kept
    // search.
    pclClone->KeepSearch(m_pclKept);
    return pclClone;
}

CNARecherche* CNARecherche::pclCloneInForce()
{
    CNARecherche* pclClone = this->pclClone();
    if (pclClone != nullptr)
        pclClone->_SetFetchItem(m_piFetchItem);
    return pclClone;
}

// --- Conditions ------------------------------------------------------------------

void CNARecherche::_SetExpression(CNAExpression** ppclTarget, CNAExpression* pclNode)
{
    // Returning early when the node is already held avoids releasing the only reference and then
    // using the freed node.
    if (*ppclTarget == pclNode)
        return;
    // The new node is referenced before the old one is released, so a node reachable only through
    // the old tree (one of its children, say) survives being stored.
    if (pclNode != nullptr)
        REF_AddRef(pclNode);
    CNAExpression* pclOld = *ppclTarget;
    *ppclTarget = pclNode;
    if (pclOld != nullptr)
        REF_Release(pclOld);
}

void CNARecherche::_DropExpressions()
{
    _SetExpression(&m_pclCurrent, nullptr);
    _SetExpression(&m_pclFirst, nullptr);
    _SetExpression(&m_pclForward, nullptr);
    _SetExpression(&m_pclBackward, nullptr);
}

void CNARecherche::KeepSearch(CNARecherche* pclSearch)
{
    // A search never keeps itself, nor a search that keeps another: the
    // user's search is the end of the chain.
    if (pclSearch == this)
        pclSearch = nullptr;
    // Only one hop is followed. With B keeping A, C.KeepSearch(B) makes C keep A.
    if (pclSearch != nullptr && pclSearch->m_pclKept != nullptr)
        pclSearch = pclSearch->m_pclKept;
    if (pclSearch == m_pclKept)
        return;
    if (pclSearch != nullptr)
        REF_AddRef(pclSearch);
    CNARecherche* pclOld = m_pclKept;
    m_pclKept = pclSearch;
    if (pclOld != nullptr)
        REF_Release(pclOld);
}

void CNARecherche::_SetFetchItem(INAItemDescription* piItem)
{
    // The external count is used, not REF_AddRef. The new item is added before the old one is
    // released, as in _SetExpression.
    if (piItem == m_piFetchItem)
        return;
    if (piItem != nullptr)
        piItem->ExternalAddRef();
    if (m_piFetchItem != nullptr)
        m_piFetchItem->nExternalRelease();
    m_piFetchItem = piItem;
}

CNAExpression* CNARecherche::pclGetExpression() const
{
    // The caller owns the returned reference and must release it.
    if (m_pclFirst != nullptr)
        REF_AddRef(m_pclFirst);
    return m_pclFirst;
}

CNAExpression* CNARecherche::pclGetExpressionNoRef(int n) const
{
    // 0 first, 1 forward, 2 backward. Any other n, such as 3 or -1, gives the current condition.
    switch (n) {
    case 0:
        return m_pclFirst;
    case 1:
        return m_pclForward;
    case 2:
        return m_pclBackward;
    default:
        return m_pclCurrent;
    }
}

int CNARecherche::bIsComposedKeySearch() const
{
    // A search that positions on a record reports 0 even when its fetch item is a composite key.
    if ((m_nOptions & NA_SEARCH_RECORD) != 0)
        return 0;
    return m_piFetchItem != nullptr && m_piFetchItem->bIsComposedKey();
}

// --- Set-up ------------------------------------------------------------------------

int CNARecherche::bSetRecherche(CNARecord* pclRecord, INAItemDescription* piItem, const CAny* pclValue,
                                eNA_PARSEDIRECTION eDirection, int bExact, int)
{
    // bExact 0 makes the value a prefix (NA_SEARCH_GENERIC). The last argument is ignored, and no
    // columns are given.
    return _bSetRecherche(pclRecord, piItem, pclValue, eDirection, bExact == 0 ? NA_SEARCH_GENERIC : 0u, nullptr);
}

int CNARecherche::bRechercheEnreg(CNARecord* pclRecord, INAItemDescription* piItem, eNA_PARSEDIRECTION eDirection,
                                  int bFirstOnly, const CColumnArray* pclColumns, int bExact, int bGivenOnly)
{
    // bFirstOnly 1 and bExact 1 give 2|8|16|0x200 = 0x21A. No value is passed, because the values
    // come from the record's columns.
    const unsigned nOptions = NA_SEARCH_RECORD | NA_SEARCH_FROM_RECORD | (bFirstOnly ? NA_SEARCH_FIRST_ONLY : 0u) |
                              (bExact ? NA_SEARCH_EXACT : 0u) | (bGivenOnly ? NA_SEARCH_GIVEN_ONLY : 0u);
    return _bSetRecherche(pclRecord, piItem, nullptr, eDirection, nOptions, pclColumns);
}

int CNARecherche::_bSetRecherche(CNARecord* pclRecord, INAItemDescription* piItem, const CAny* pclValue,
                                 eNA_PARSEDIRECTION eDirection, unsigned nOptions, const CColumnArray* pclColumns)
{
    // Every set-up starts over: the old trees, the kept search and the inexact item go, whatever
    // the outcome.
    _DropExpressions();
    KeepSearch(nullptr);
    m_csInexactItem.Vide();
    // The value is stored in the search, and the conditions compare with that stored copy. Passing
    // the search's own m_clValue skips the self-assignment. A null value leaves the old m_clValue
    // in place but gives the builder no value.
    if (pclValue != nullptr && pclValue != &m_clValue)
        m_clValue = *pclValue;
    const CAny* pclSearched = pclValue != nullptr ? &m_clValue : nullptr;
    m_nDirection = static_cast<int32_t>(eDirection);
    m_nState = 1;
    m_bCancelled = 0;
    m_nOptions = nOptions;
    _SetFetchItem(piItem);
    // The fetch item is already set, so an incomplete set-up still remembers its item. It leaves
    // the search inactive and still returns 1.
    if (pclRecord == nullptr || piItem == nullptr) {
        m_nState = 0;
        return 1;
    }

    // Positioning on a record prefers a unique key whose values are never
    // NULL: among the given columns first, else the record's own.
    CNAExpression* pclFirst = nullptr;
    if ((nOptions & NA_SEARCH_RECORD) != 0 && !piItem->bUnique()) {
        CNAColumn* pclUnique = nullptr;
        // The first given column that is unique and whose value at index 0 is defined wins; later
        // ones are not looked at.
        for (int n = 0; pclColumns != nullptr && n < pclColumns->nGetNbElement() && pclUnique == nullptr; ++n) {
            CNAColumn* pclColumn = (*pclColumns)[n];
            if (pclColumn != nullptr && pclColumn->bIsUnique() && pclColumn->bValueDefined(0))
                pclUnique = pclColumn;
        }
        // NA_SEARCH_GIVEN_ONLY forbids falling back on the record's own unique never-NULL key.
        if (pclUnique == nullptr && (nOptions & NA_SEARCH_GIVEN_ONLY) == 0)
            pclUnique = pclRecord->pclGetUniqueKeyNotNullNoRef();
        // The unique key's leaf gets no value: under NA_SEARCH_RECORD its values come from the
        // record.
        if (pclUnique != nullptr)
            pclFirst = _pclAddExpression(pclRecord, pclUnique->piGetItemNoRef(), NA_OP_EQ, nullptr, nOptions,
                                         pclColumns);
    }
    // A failed unique-key condition, like a search that needs none, falls back on the fetch item
    // itself.
    if (pclFirst == nullptr)
        pclFirst = _pclAddExpression(pclRecord, piItem, NA_OP_EQ, pclSearched, nOptions, pclColumns);
    if (pclFirst == nullptr) {
        m_nState = 0;
        return 1;
    }
    _SetExpression(&m_pclFirst, pclFirst);

    if ((nOptions & NA_SEARCH_FIRST_ONLY) == 0) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(piItem);
        // Inverting the first condition is used unless the item's column is a composite key, or a
        // record positioning is on an item that is not unique and never NULL. Otherwise each
        // continuation is built afresh from the item.
        const bool bTransform = (pclColumn == nullptr || !pclColumn->bIsComposedKey()) &&
                                ((nOptions & NA_SEARCH_RECORD) == 0 || NA_bUniqueNotNull(piItem));
        // Index 0 builds the forward continuation with >, index 1 the backward one with <.
        const eNAOperator aeOps[2] = {NA_OP_GT, NA_OP_LT};
        CNAExpression** appclTargets[2] = {&m_pclForward, &m_pclBackward};
        for (int n = 0; n < 2; ++n) {
            CNAExpression* pclContinuation = nullptr;
            if (bTransform) {
                // The first condition may be on the unique key chosen above rather than on piItem;
                // its clone is what turns.
                CNAExpression* pclClone = m_pclFirst->pclClone();
                if (pclClone != nullptr) {
                    // The root may be replaced by the node standing in its
                    // place; the clone is held while it turns.
                    REF_AddRef(pclClone);
                    pclContinuation = pclClone->pclTransformEqualTo(pclRecord, nullptr, aeOps[n]);
                    // When no node stands in place of the root, the clone itself, as transformed,
                    // is the continuation.
                    if (pclContinuation == nullptr)
                        pclContinuation = pclClone;
                    _SetExpression(appclTargets[n], pclContinuation);
                    // The target now holds its own reference, so dropping the local one leaves the
                    // tree alive.
                    REF_Release(pclClone);
                    continue;
                }
            } else {
                pclContinuation = _pclAddExpression(pclRecord, piItem, aeOps[n], pclSearched, nOptions, pclColumns);
            }
            // Reached when the builder ran, or when the clone could not be allocated; a null
            // continuation leaves that target empty.
            _SetExpression(appclTargets[n], pclContinuation);
        }
    }
    // A fresh set-up always begins on the first condition, in state 1.
    _SetExpression(&m_pclCurrent, m_pclFirst);
    return 1;
}

int CNARecherche::bAddExpression(CNARecord* pclRecord, INAItemDescription* piItem, eNAOperator eOp,
                                 const CAny* pclValue, int bGeneric, eNAOperator eJoin, int bSplit)
{
    // On an inactive search the new condition starts the trees anew; on an active one it is joined
    // to each existing tree with eJoin.
    if (m_nState == 0) {
        _DropExpressions();
        KeepSearch(nullptr);
    }
    const unsigned nOptions = (bGeneric ? NA_SEARCH_GENERIC : 0u) | (bSplit ? NA_SEARCH_SPLIT : 0u);
    CNAExpression* pclNode = _pclAddExpression(pclRecord, piItem, eOp, pclValue, nOptions, nullptr);
    if (pclNode != nullptr) {
        // The builder returns the node without a reference. It is held here while up to three
        // trees take it, and it is freed at the release below if none does.
        REF_AddRef(pclNode);
        CNAExpression** appclTargets[3] = {&m_pclFirst, &m_pclForward, &m_pclBackward};
        for (CNAExpression** ppclTarget : appclTargets) {
            if (*ppclTarget == nullptr) {
                _SetExpression(ppclTarget, pclNode);
                continue;
            }
            // The same node is shared by all three trees. If the join fails, that tree is left as
            // it was.
            CNAExpression* pclJoined = (*ppclTarget)->pclAddOperation(eJoin, pclNode);
            if (pclJoined != nullptr)
                _SetExpression(ppclTarget, pclJoined);
        }
        REF_Release(pclNode);
    }
    // The search becomes active even when no node was built.
    m_nState = 1;
    _SetExpression(&m_pclCurrent, m_pclFirst);
    return 1;
}

// --- State ---------------------------------------------------------------------------

void CNARecherche::_SetContinueParcours(int nDirection)
{
    _SetExpression(&m_pclCurrent, nullptr);
    // State 1 (on the first condition) moves to state 2 (on a continuation): direction 0 takes the
    // forward tree and any other direction the backward one.
    if (m_nState == 1) {
        m_nState = 2;
        // A continuation that was not built leaves no current condition.
        _SetExpression(&m_pclCurrent, nDirection != 0 ? m_pclBackward : m_pclForward);
    } else {
        // From state 2, and also from state 0, the search goes back to its first condition and
        // becomes active.
        m_nState = 1;
        _SetExpression(&m_pclCurrent, m_pclFirst);
    }
    m_nDirection = nDirection;
}

int CNARecherche::bSetContinueParcours(int nDirection)
{
    _SetContinueParcours(nDirection);
    return 1;
}

int CNARecherche::bReviensParcoursPrecedent(int nDirection)
{
    _SetContinueParcours(nDirection);
    return 1;
}

int CNARecherche::bPeutContinuerParcours(int nDirection) const
{
    // In state 2, continuing is allowed only in another direction than the one taken. After
    // direction 0, asking with 1 gives 1 and asking with 0 gives 0.
    if (m_nState == 1)
        return 1;
    if (m_nState == 2)
        return nDirection != m_nDirection;
    return 0;
}

void CNARecherche::Desactivate()
{
    // The first and continuation trees stay; only the current condition and the kept search go.
    m_nState = 0;
    _SetExpression(&m_pclCurrent, nullptr);
    KeepSearch(nullptr);
}

// --- Equality --------------------------------------------------------------------------

int CNARecherche::bEqualsSearch(const CNARecherche* pclOther) const
{
    if (pclOther == this)
        return 1;
    // The condition trees themselves are not compared; equality rests on the set-up inputs, the
    // kept search and the parameters.
    if (pclOther == nullptr || pclOther->m_nState != m_nState || pclOther->m_nDirection != m_nDirection ||
        pclOther->m_nOptions != m_nOptions)
        return 0;
    const INAItemDescription* piA = m_piFetchItem;
    const INAItemDescription* piB = pclOther->m_piFetchItem;
    if ((piA == nullptr) != (piB == nullptr))
        return 0;
    // Fetch items match by name, compared case-sensitively.
    if (piA != nullptr && std::wcscmp(piA->pszGetName(), piB->pszGetName()) != 0)
        return 0;
    if (m_clValue.bIsNull() != pclOther->m_clValue.bIsNull())
        return 0;
    // The values are compared unless both are of type ZLTYPE_VIDE. A nonzero result from nEgalite
    // counts as unequal.
    if (m_clValue.nGetTypeCode() != ZLTYPE_VIDE || pclOther->m_clValue.nGetTypeCode() != ZLTYPE_VIDE) {
        int bEqual = 0;
        if (nEgalite(m_clValue, pclOther->m_clValue, &bEqual, 0) != 0 || !bEqual)
            return 0;
    }
    if (!g_bEqualsSearch(m_pclKept, pclOther->m_pclKept))
        return 0;
    if (nGetNbParameter() != pclOther->nGetNbParameter())
        return 0;
    for (int n = 0; n < nGetNbParameter(); ++n) {
        const CNAParameter* pclA = pclGetParameterNoRef(n);
        const CNAParameter* pclB = pclOther->pclGetParameterNoRef(n);
        // Parameters must match in order; a missing parameter on this side makes the searches
        // unequal.
        if (pclA == nullptr || !pclA->bEqualsParameter(pclB))
            return 0;
    }
    return 1;
}

int g_bEqualsSearch(const CNARecherche* pclA, const CNARecherche* pclB)
{
    // A null search equals another null one, or one in state 0, whatever else that one holds.
    if (pclA == nullptr)
        return pclB == nullptr || pclB->nGetState() == 0;
    if (pclB == nullptr)
        return pclA->nGetState() == 0;
    return pclA->bEqualsSearch(pclB);
}
