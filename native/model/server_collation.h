#pragma once

// A collation the driver holds no table of, compared in memory by the
// server's own weights: the server is asked, once per connection, how the
// collation weighs (its levels, and what the end of a text pads with for
// the server's ORDER BY and for its =), then the weights of the texts
// (WEIGHT_STRING(), in batches), and for LIKE which characters it takes
// for which. Every question goes to the connection given, as the driver's
// own query; the texts travel as UTF-8 hexadecimal literals converted to
// the collation's character set on the server, so that what is weighed is
// exactly the text the driver holds.
//
// What the server's weights say (checked against every collation of
// MariaDB 10.11 by the server tests):
// - A collation weighs in levels (the UCA ones' accent and case forms have
//   two or three): each level is asked on its own (WEIGHT_STRING ... LEVEL
//   n) and they compare one after the other. A server that knows no LEVEL
//   clause has one level: its whole weight string.
// - PAD SPACE: the shorter text compares as if followed by blanks, level by
//   level. The server's ORDER BY pads with the weights WEIGHT_STRING('' AS
//   CHAR(1)) gives, its = with the weights of a blank; they differ for a few
//   collations (latin7's, cp1250_czech_cs), so the records keep the first
//   and = compares with the second. A collation that weighs no blank at all
//   (latin2_czech_cs) needs no padding. In a NO PAD collation of several
//   levels the levels after the first still pad with a blank's weights, as
//   the server compares them.
// - Texts of equal weights are not always equal for =: a few collations
//   (big5's) weigh characters alike that = tells apart, so the texts whose
//   weights equal a search value's are put to the server's = as well.
// - LIKE compares character by character, each by the collation's own
//   rule (which is not always equal weights): the pairs of characters a
//   search needs are put to the server's LIKE, and kept.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "native/driver/na_forward.h"

class CNAServerCollation
{
public:
    // What the server says of a collation; null when it cannot weigh it (an
    // old server, a name it does not know). The questions are the driver's
    // own: their errors stay with them.
    static std::shared_ptr<CNAServerCollation> s_pAsk(CNAConnectionDescription* pclConnection,
                                                      const std::wstring& sName);

    const std::wstring& sGetName() const { return m_sName; }
    const std::wstring& sGetCharset() const { return m_sCharset; }
    size_t nLevels() const { return m_levels.size(); }
    // The pads of the server's = and of its ORDER BY, one per level (empty:
    // none).
    const std::vector<std::string>& GetEqualPads() const { return m_equalPads; }
    const std::vector<std::string>& GetOrderPads() const { return m_orderPads; }

    // The records (sort_key.h) of the texts, in their order, asked in
    // batches; 0 with the server's error in the error object.
    int bWeigh(CNAConnectionDescription* pclConnection, CNAError* pclError, const std::vector<const std::wstring*>& texts,
               std::vector<std::string>* pRecords) const;
    // The order of two records of this collation as the server's =
    // compares them (0: equal).
    int nCompareEqual(const uint8_t* pbyA, const uint8_t* pbyB) const;
    // Which of the texts the server's = takes for the search text: 1 or 0
    // each into pFound; 0 with the server's error.
    int bEqualTo(CNAConnectionDescription* pclConnection, CNAError* pclError, const std::vector<const std::wstring*>& texts,
                 const std::wstring& sSearch, std::vector<uint8_t>* pFound) const;

    // LIKE of one character of a text against one of the pattern, as the
    // server judged it: 1, 0, or -1 when not asked yet. A character is
    // always its own match.
    int nLike(uint32_t nText, uint32_t nPattern) const;
    // Each pair of a character of the list with a character of the pattern
    // that is not judged yet put to the server's LIKE; 0 with its error.
    int bAskLike(CNAConnectionDescription* pclConnection, CNAError* pclError, const std::vector<uint32_t>& chars,
                 const std::wstring& sPattern);
    // Whether the text begins with the pattern by LIKE's rule: as many
    // characters, each a match; -1 when a pair is not judged yet.
    int nLikePrefix(const wchar_t* pText, size_t nText, const wchar_t* pPattern, size_t nPattern) const;

    // The text as the server reads it from the driver: the UTF-8 hexadecimal
    // literal converted to the collation's character set, in the collation.
    void AppendText(std::wstring* psSQL, const std::wstring& sText) const;

private:
    CNAServerCollation(std::wstring sName, std::wstring sCharset) : m_sName(std::move(sName)), m_sCharset(std::move(sCharset)) {}
    // The levels, pads and batch form from the probe's answers.
    int _bProbe(CNAConnectionDescription* pclConnection);
    // Which of the texts meet the condition (the text as the collation
    // reads it, then the condition's operator and operand): 1 or 0 each.
    int _bWhich(CNAConnectionDescription* pclConnection, CNAError* pclError,
                const std::vector<const std::wstring*>& texts, const std::wstring& sCondition,
                std::vector<uint8_t>* pTaken) const;
    // One batch of texts weighed into the records from nFirst on.
    int _bWeighBatch(CNAConnectionDescription* pclConnection, CNAError* pclError,
                     const std::vector<const std::wstring*>& texts, size_t nFirst, size_t nCount,
                     std::vector<std::string>* pRecords) const;

    std::wstring m_sName;
    std::wstring m_sCharset;
    // The LEVEL of each level asked; 0 for the whole weight string.
    std::vector<int> m_levels;
    std::vector<std::string> m_equalPads;
    std::vector<std::string> m_orderPads;
    // Texts in batches as a table of VALUES (MariaDB 10.3 on), else as a
    // UNION ALL of SELECTs.
    bool m_bValues = false;
    // LIKE of (text character, pattern character), by the two code points.
    std::unordered_map<uint64_t, bool> m_like;
};
