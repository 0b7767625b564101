// Saved positions' rows: kept, counted, released and their slots reused.
#include "native/model/record_cache_position.h"

#include <cstdint>

#include "native/model/record_id.h"
#include "native/model/server_values.h"

CNARecordCachePosition::CNARecordCachePosition() : m_tabCounts(500)
{
    m_dwFlags = kEnabled;
}

void CNARecordCachePosition::SetGrowStep(int nCount, int nBytes)
{
    if (nCount > 0)
        m_tabCounts.m_nPas = nCount;
    CNARecordCache::SetGrowStep(nCount, nBytes);
}

void CNARecordCachePosition::SupprimeTout()
{
    m_tabCounts.SupprimeToutEtLibere();
    m_nFreePosHint = -1;
    CNARecordCache::SupprimeTout();
}

int CNARecordCachePosition::_nAjoute(const CNARecordValue* pclRow)
{
    // Room for the count first, so that a row never enters without one.
    if (!m_tabCounts.AgranditMemoire(1))
        return -1;
    const int n = CNARecordCache::_nAjoute(pclRow);
    if (n >= 0)
        (void)m_tabCounts.Ajoute(0u);
    return n;
}

int CNARecordCachePosition::nKeepRecordSave(const CNARecordValue* pclRow)
{
    const int nCached = _nFindRecordSave(pclRow);
    if (nCached >= 0)
        return nCached;
    const int nFree = _nGetFirstFreePos();
    if (nFree >= 0)
        return Update(static_cast<unsigned>(nFree), pclRow) ? nFree : -1;
    return _nAjoute(pclRow);
}

int CNARecordCachePosition::_nFindRecordSave(const CNARecordValue* pclRow)
{
    // A save is the row as it was kept. An identity leaves the memos out (by
    // values it is the buffer's bytes alone): a save of the same identity
    // may hold the row as read before a memo was written, or a row of a
    // table without a key alike but for a memo. It serves only a row whose
    // memos it holds too, and whose server values: a column written back to
    // a value its item cannot tell from the one first read (a time past
    // milliseconds) leaves the buffer as it was while the server's text
    // changed, and a save of the row as first read would name it by the
    // text the server no longer holds.
    const int nFirst = nGetRecordIndice(pclRow);
    if (nFirst < 0)
        return -1;
    // bEquals reads row n into the template, server values included.
    const auto bServes = [&](int n) {
        return bEquals(n, pclRow, 1) &&
               CNAServerValues::s_bSame(m_pclTemplate->pclGetServerValuesNoRef(), pclRow->pclGetServerValuesNoRef());
    };
    if (bServes(nFirst))
        return nFirst;
    unsigned dwCursor = 0;
    void* pValue = nullptr;
    while (m_clHash.bParseTable(&dwCursor, 0, &pValue, nullptr)) {
        const int n = static_cast<int>(reinterpret_cast<intptr_t>(pValue));
        // The template then holds row n, identity included.
        if (n != nFirst && bServes(n) && m_pclTemplate->pclGetRecordIDNoRef() != nullptr &&
            m_pclTemplate->pclGetRecordIDNoRef()->bEqualRecordId(pclRow->pclGetRecordIDNoRef())) {
            m_clHash.StopParsing();
            return n;
        }
    }
    return -1;
}

void CNARecordCachePosition::AddRefRecordSave(int n)
{
    if (n >= 0 && n < m_tabCounts.nGetNbElement() && m_tabCounts[n] < UINT32_MAX)
        ++m_tabCounts[n];
}

unsigned CNARecordCachePosition::nReleaseRecordSave(int n)
{
    if (n < 0 || n >= m_tabCounts.nGetNbElement() || m_tabCounts[n] == 0)
        return 0;
    const uint32_t dwCount = --m_tabCounts[n];
    if (dwCount == 0) {
        if (m_nFreePosHint < 0 || n < m_nFreePosHint)
            m_nFreePosHint = n;
        _HashDeleteID(n);
    }
    return dwCount;
}

int CNARecordCachePosition::_nGetFirstFreePos()
{
    const int nCounts = m_tabCounts.nGetNbElement();
    if (m_nFreePosHint < 0)
        return -1;
    for (; m_nFreePosHint < nCounts; ++m_nFreePosHint) {
        if (m_tabCounts[m_nFreePosHint] == 0)
            return m_nFreePosHint;
    }
    m_nFreePosHint = -1;
    return -1;
}
