// The texts of a cached-table index that the server weighs: the rows'
// records asked in batches and kept, a searched value's, and a search's
// found rows marked as the server's = or LIKE finds them.
#include "native/model/cache_index.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <cwchar>
#include <string>
#include <vector>

#include "common/text/any.h"
#include "common/text/utf8_convert.h"
#include "native/access/statement.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/model/server_collation.h"

namespace {

// Records of searched values kept at most.
constexpr size_t kSearchedKept = 16;

}  // namespace

void CIndexItem::_ServerTextOf(int nRow, std::wstring* psText)
{
    _ServerTextOfRow(_pclReadRow(nRow), false, psText);
}

void CIndexItem::_ServerTextOfRow(const CNARecordValue* pclRow, bool bGuarded, std::wstring* psText) const
{
    // Only an 8-bit item that holds '?' for what the server sent (a set
    // beyond latin1, latin1's bytes undefined in code page 1252) holds less
    // than it: its row weighs as the server's UTF-8 text of it.
    if (pclRow == nullptr || m_pclColumn == nullptr || !m_pclColumn->bTextNarrowed())
        return;
    const CNARecord* pclRecord = _pclGetRecordNoRef();
    const int nPhysical = m_pclColumn->nGetPhysicalIndice();
    const CNAServerValues* pclValues = pclRow->pclGetServerValuesNoRef();
    CNAServerValues::stVALUE value;
    if (pclValues == nullptr || !pclValues->bFind(nPhysical, &value) || value.eForm != NA_SF_TEXT || value.bNull ||
        value.nText > 0x10000)
        return;
    // The record's form says how its rows' texts came. A record described
    // again once its rows were read (a text held whole, after its first
    // read) has none: the row's own value says it, a text being kept as such
    // only from a connection that sends UTF-8 (latin1's come as bytes).
    const CNAServerForm* pstForm = pclRecord != nullptr ? pclRecord->pclGetServerForm(nPhysical) : nullptr;
    if (pstForm != nullptr &&
        (pstForm->eForm != NA_SF_TEXT || std::wcsncmp(pstForm->csIntroducer.pszGet(), L"_utf8", 5) != 0))
        return;
    // A row the host may have changed since it was read: its server text
    // names it only while its buffer holds what was read with it.
    unsigned char abyGuard[9];
    if (bGuarded && value.nGuard > 0 &&
        (value.nGuard != sizeof abyGuard ||
         !CNARecord::s_bServerGuard(m_pclColumn, pclRow->pclGetNAQFRecordNoRef(), abyGuard) ||
         std::memcmp(abyGuard, value.pbyGuard, sizeof abyGuard) != 0))
        return;
    std::vector<wchar_t> text(value.nText + 1, L'\0');
    const int nChars = nUTF8ToWide(text.data(), static_cast<int>(text.size()),
                                   reinterpret_cast<const char*>(value.pbyText), static_cast<int>(value.nText));
    psText->assign(text.data(), static_cast<size_t>(nChars > 0 ? nChars : 0));
}

CNAConnectionDescription* CIndexItem::_pclConnection() const
{
    return m_pclStatement != nullptr ? m_pclStatement->pclGetConnectionNoRef() : nullptr;
}

int CIndexItem::_bWeighRows()
{
    const int nRows = m_pclCache->nGetRowCount();
    if (nRows <= 0)
        return 1;
    // Rows go in slices: the texts of one slice are read, those not weighed
    // yet (or written since) weighed, distinct ones once, and their records
    // kept before the next slice is read.
    constexpr int kSlice = 4096;
    std::string sNull;
    CNASortKey::s_BeginRecord(&sNull, CNASortKey::kNullRecord, 0);
    const std::hash<std::wstring> hasher;
    for (int nFrom = 0; nFrom < nRows; nFrom += kSlice) {
        std::map<std::wstring, std::vector<std::pair<int, uint64_t>>> asked;
        for (int i = nFrom; i < nRows && i < nFrom + kSlice; ++i) {
            if (m_pclCache->eGetRecordState(i) != NA_RS_PRESENT)
                continue;
            CAny clValue;
            std::wstring sText;
            if (!_bGetRecordValue(&clValue, i))
                return 0;
            const bool bText = CNASortKey::s_bText(clValue, &sText);
            if (bText)
                _ServerTextOf(i, &sText);
            // 0 stands for NULL; a text never hashes to it.
            const uint64_t nHash = bText ? hasher(sText) | 1u : 0;
            if (_pbyKept(i) != nullptr && m_pWeighed->hashes[static_cast<size_t>(i)] == nHash)
                continue;
            if (!bText) {
                if (!_bKeepWeighed(i, sNull, 0))
                    return 0;
                continue;
            }
            asked[sText].emplace_back(i, nHash);
        }
        if (asked.empty())
            continue;
        std::vector<const std::wstring*> texts;
        texts.reserve(asked.size());
        for (const auto& text : asked)
            texts.push_back(&text.first);
        std::vector<std::string> records;
        if (!m_pServer->bWeigh(_pclConnection(), m_pclError, texts, &records))
            return 0;
        size_t k = 0;
        for (const auto& text : asked) {
            for (const auto& [nRow, nHash] : text.second) {
                if (!_bKeepWeighed(nRow, records[k], nHash))
                    return 0;
            }
            ++k;
        }
    }
    return 1;
}

int CIndexItem::_bKeepWeighed(int nRow, const std::string& sRecord, uint64_t nHash)
{
    unsigned char* pby = m_pWeighed->blocks.pbyKeep(sRecord.size());
    if (pby == nullptr) {
        _SetNoMemory();
        return 0;
    }
    std::memcpy(pby, sRecord.data(), sRecord.size());
    const auto nAt = static_cast<size_t>(nRow);
    if (nAt >= m_pWeighed->records.size()) {
        m_pWeighed->records.resize(nAt + 1, nullptr);
        m_pWeighed->hashes.resize(nAt + 1, 0);
    }
    m_pWeighed->records[nAt] = pby;
    m_pWeighed->hashes[nAt] = nHash;
    return 1;
}

const std::string* CIndexItem::_psRecordOf(const CAny& clValue, const CNARecordValue* pclRow)
{
    static const std::string sNull = [] {
        std::string s;
        CNASortKey::s_BeginRecord(&s, CNASortKey::kNullRecord, 0);
        return s;
    }();
    std::wstring sText;
    if (!CNASortKey::s_bText(clValue, &sText))
        return CNASortKey::s_bIsNull(clValue) ? &sNull : nullptr;
    _ServerTextOfRow(pclRow, true, &sText);
    const auto known = m_searched.find(sText);
    if (known != m_searched.end())
        return &known->second;
    std::vector<std::string> records;
    if (!m_pServer->bWeigh(_pclConnection(), m_pclError, {&sText}, &records) || records.size() != 1)
        return nullptr;
    if (m_searched.size() >= kSearchedKept)
        m_searched.clear();
    return &m_searched.emplace(sText, std::move(records[0])).first->second;
}

int CIndexItem::_bKeepRowRecord(int nRow, const CAny* pclValue)
{
    CAny clValue;
    if (pclValue != nullptr)
        clValue = *pclValue;
    else if (!_bGetRecordValue(&clValue, nRow))
        return 0;
    std::wstring sText;
    const bool bText = CNASortKey::s_bText(clValue, &sText);
    if (bText && pclValue == nullptr) {
        // The row's own text, as the server sent it.
        const std::wstring sHeld = sText;
        _ServerTextOf(nRow, &sText);
        if (sText != sHeld) {
            std::vector<std::string> records;
            if (!m_pServer->bWeigh(_pclConnection(), m_pclError, {&sText}, &records) || records.size() != 1)
                return 0;
            return _bKeepWeighed(nRow, records[0], std::hash<std::wstring>()(sText) | 1u);
        }
    }
    const std::string* psRecord = _psRecordOf(clValue);
    const uint64_t nHash = bText ? std::hash<std::wstring>()(sText) | 1u : 0;
    return psRecord != nullptr && _bKeepWeighed(nRow, *psRecord, nHash);
}

const unsigned char* CIndexItem::_pbyRowRecord(int nRow)
{
    if (nRow < 0)
        return nullptr;
    if (_pbyKept(nRow) == nullptr && !_bKeepRowRecord(nRow, nullptr))
        return nullptr;
    return _pbyKept(nRow);
}

int CIndexItem::_nRowText(int nRow, std::wstring* psText)
{
    CAny clValue;
    if (!_bGetRecordValue(&clValue, nRow))
        return -1;
    if (!CNASortKey::s_bText(clValue, psText))
        return 0;
    _ServerTextOf(nRow, psText);
    return 1;
}

int CIndexItem::_bPrepareServerSearch(const CAny& clSearch, int bGeneric)
{
    const bool bNull = CNASortKey::s_bIsNull(clSearch);
    std::wstring sSearch;
    if (!bNull && !CNASortKey::s_bText(clSearch, &sSearch))
        return 0;
    if (m_search.bValid && m_search.nGeneration == m_nGeneration && m_search.bNull == bNull &&
        m_search.bGeneric == bGeneric && m_search.sText == sSearch)
        return 1;
    m_search = stServerSearch();
    std::vector<int32_t> rows;
    if (!m_fnRowsInOrder || !m_fnRowsInOrder(&rows))
        return 0;
    std::vector<uint8_t> found(m_pWeighed->records.size(), 0);
    for (const int32_t nRow : rows) {
        if (static_cast<size_t>(nRow) >= found.size())
            found.resize(static_cast<size_t>(nRow) + 1, 0);
    }
    if (bNull) {
        // NULL finds the NULL rows only.
        for (const int32_t nRow : rows) {
            const unsigned char* pby = _pbyRowRecord(nRow);
            if (pby == nullptr)
                return 0;
            found[static_cast<size_t>(nRow)] = pby[0] == CNASortKey::kNullRecord;
        }
    } else if (!(bGeneric ? _bMarkLike(rows, sSearch, &found) : _bMarkEqual(rows, clSearch, sSearch, &found))) {
        return 0;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!found[static_cast<size_t>(rows[i])])
            continue;
        if (m_search.nFirst < 0)
            m_search.nFirst = static_cast<int64_t>(i);
        m_search.nLast = static_cast<int64_t>(i);
        if (!bGeneric)
            m_search.byRow.emplace_back(rows[i], static_cast<int64_t>(i));
    }
    std::sort(m_search.byRow.begin(), m_search.byRow.end());
    m_search.rows = std::move(rows);
    m_search.found = std::move(found);
    m_search.bNull = bNull;
    m_search.bGeneric = bGeneric;
    m_search.sText = std::move(sSearch);
    m_search.nGeneration = m_nGeneration;
    m_search.bValid = true;
    return 1;
}

int CIndexItem::_bMarkEqual(const std::vector<int32_t>& rows, const CAny& clSearch, const std::wstring& sSearch,
                            std::vector<uint8_t>* pFound)
{
    // Equal weights first; then the server's = for the texts that are not
    // the searched one itself.
    const std::string* psSearch = _psRecordOf(clSearch);
    if (psSearch == nullptr)
        return 0;
    const std::string sSearchRecord = *psSearch;
    std::map<std::wstring, std::vector<int32_t>> others;
    for (const int32_t nRow : rows) {
        const unsigned char* pby = _pbyRowRecord(nRow);
        if (pby == nullptr)
            return 0;
        if (pby[0] == CNASortKey::kNullRecord ||
            m_pServer->nCompareEqual(pby, reinterpret_cast<const unsigned char*>(sSearchRecord.data())) != 0)
            continue;
        std::wstring sText;
        if (_nRowText(nRow, &sText) <= 0)
            return 0;
        if (sText == sSearch)
            (*pFound)[static_cast<size_t>(nRow)] = 1;
        else
            others[sText].push_back(nRow);
    }
    if (others.empty())
        return 1;
    std::vector<const std::wstring*> texts;
    for (const auto& other : others)
        texts.push_back(&other.first);
    std::vector<uint8_t> equal;
    if (!m_pServer->bEqualTo(_pclConnection(), m_pclError, texts, sSearch, &equal))
        return 0;
    size_t k = 0;
    for (const auto& other : others) {
        for (const int32_t nRow : other.second)
            (*pFound)[static_cast<size_t>(nRow)] = equal[k];
        ++k;
    }
    return 1;
}

int CIndexItem::_bMarkLike(const std::vector<int32_t>& rows, const std::wstring& sSearch, std::vector<uint8_t>* pFound)
{
    // LIKE character by character: the pairs not judged yet are put to the
    // server together, then the rows they left open judged again.
    std::set<uint32_t> unknown;
    std::vector<int32_t> open;
    std::wstring sText;
    for (const int32_t nRow : rows) {
        const int nText = _nRowText(nRow, &sText);
        if (nText < 0)
            return 0;
        if (nText == 0)
            continue;
        const int nLike = m_pServer->nLikePrefix(sText.data(), sText.size(), sSearch.data(), sSearch.size());
        (*pFound)[static_cast<size_t>(nRow)] = nLike > 0;
        if (nLike >= 0)
            continue;
        open.push_back(nRow);
        for (size_t i = 0; i < sSearch.size(); ++i) {
            if (m_pServer->nLike(static_cast<uint32_t>(sText[i]), static_cast<uint32_t>(sSearch[i])) < 0)
                unknown.insert(static_cast<uint32_t>(sText[i]));
        }
    }
    if (open.empty())
        return 1;
    if (!m_pServer->bAskLike(_pclConnection(), m_pclError, std::vector<uint32_t>(unknown.begin(), unknown.end()), sSearch))
        return 0;
    for (const int32_t nRow : open) {
        if (_nRowText(nRow, &sText) <= 0)
            return 0;
        (*pFound)[static_cast<size_t>(nRow)] =
            m_pServer->nLikePrefix(sText.data(), sText.size(), sSearch.data(), sSearch.size()) > 0;
    }
    return 1;
}

int CIndexItem::bMatches(const CAny& clRow, const CAny& clSearch, int bGeneric)
{
    if (!_bServer())
        return m_clKeys.bMatches(clRow, clSearch, bGeneric);
    // The row the index stands on, judged with its search; a value the
    // index does not stand on, by the server alone.
    const int nRow = nGetCurrentRecordId();
    std::wstring sRow;
    CAny clAt;
    if (nRow >= 0 && _bGetRecordValue(&clAt, nRow)) {
        std::wstring sAt;
        const bool bSame = CNASortKey::s_bIsNull(clAt) ? CNASortKey::s_bIsNull(clRow)
                                                        : CNASortKey::s_bText(clAt, &sAt) &&
                                                              CNASortKey::s_bText(clRow, &sRow) && sAt == sRow;
        if (bSame)
            return _bPrepareServerSearch(clSearch, bGeneric) && _bServerFound(nRow);
    }
    std::wstring sSearch;
    if (CNASortKey::s_bIsNull(clRow) || CNASortKey::s_bIsNull(clSearch))
        return CNASortKey::s_bIsNull(clRow) && CNASortKey::s_bIsNull(clSearch);
    if (!CNASortKey::s_bText(clRow, &sRow) || !CNASortKey::s_bText(clSearch, &sSearch))
        return 0;
    if (!bGeneric) {
        std::vector<uint8_t> equal;
        return m_pServer->bEqualTo(_pclConnection(), m_pclError, {&sRow}, sSearch, &equal) && equal[0] != 0;
    }
    int nLike = m_pServer->nLikePrefix(sRow.data(), sRow.size(), sSearch.data(), sSearch.size());
    if (nLike < 0 &&
        m_pServer->bAskLike(_pclConnection(), m_pclError, std::vector<uint32_t>(sRow.begin(), sRow.end()), sSearch))
        nLike = m_pServer->nLikePrefix(sRow.data(), sRow.size(), sSearch.data(), sSearch.size());
    return nLike > 0;
}

int CIndexItem::_nMemoOrder(const unsigned char* pbyA, const unsigned char* pbyB) const
{
    return CNASortKey::s_nCompareRecordsPadded(pbyA, pbyB, m_pServer->GetEqualPads(), 1);
}

int64_t CIndexItem::_nServerStart(bool bBackward) const
{
    if (m_search.byRow.empty())
        return bBackward ? m_search.nLast : m_search.nFirst;
    return bBackward ? m_search.byRow.back().second : m_search.byRow.front().second;
}

int64_t CIndexItem::_nServerStep(int64_t nAt, int nDirection) const
{
    const auto nRows = static_cast<int64_t>(m_search.rows.size());
    const int32_t nRow = nAt >= 0 && nAt < nRows ? m_search.rows[static_cast<size_t>(nAt)] : -1;
    if (!m_search.byRow.empty() && _bServerFound(nRow)) {
        // An exact search's rows one after the other in the result's order;
        // past them, the rows beyond the last (before the first) of them.
        auto at = std::lower_bound(m_search.byRow.begin(), m_search.byRow.end(), std::make_pair(nRow, int64_t{0}));
        const int64_t nNext = (at - m_search.byRow.begin()) + nDirection;
        if (nNext >= 0 && nNext < static_cast<int64_t>(m_search.byRow.size()))
            return m_search.byRow[static_cast<size_t>(nNext)].second;
        return nDirection > 0 ? m_search.nLast + 1 : m_search.nFirst - 1;
    }
    int64_t nNext = nAt + nDirection;
    while (m_search.byRow.empty() && nNext >= m_search.nFirst && nNext <= m_search.nLast &&
           !_bServerFound(m_search.rows[static_cast<size_t>(nNext)]))
        nNext += nDirection;
    return nNext;
}
