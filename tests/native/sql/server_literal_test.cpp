// The literals written from the server's own values of a row: a number or
// a real becomes a literal only when its text is one number as the server
// reads it; any other text of a number's characters, which a broken server
// or a proxy could send, would be read as an expression, a comment or a
// name and name another value: the value then names nothing (inexact), and
// the write is refused as for any value read without an exact form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "native/model/server_values.h"
#include "native/sql/server_literal.h"
#include "tests/native/model/record_fixture.h"

namespace {

class ServerLiterals : public vxtest::RecordTest
{
};

TEST_F(ServerLiterals, ANumbersTextBecomesALiteralOnlyWhenItIsOneNumber)
{
    Add(L"N", NA_IT_I8, 8);
    ASSERT_EQ(1, Build()) << m_pclError->pszGetError();
    const struct
    {
        eNA_SERVERFORM eForm;
        const char* pszText;
        const wchar_t* pszLiteral;  // null: names nothing
    } kCases[] = {
        {NA_SF_NUMBER, "12", L"12"},
        {NA_SF_NUMBER, "-12.50", L"-12.50"},
        {NA_SF_NUMBER, ".5", L".5"},
        {NA_SF_NUMBER, "7.", L"7."},
        {NA_SF_REAL, "-1.5e-3", L"-1.5e-3"},
        {NA_SF_REAL, "2.25", L"2.25e0"},
        {NA_SF_REAL, "1E+308", L"1E+308"},
        {NA_SF_NUMBER, "1-2", nullptr},
        {NA_SF_NUMBER, "--1", nullptr},
        {NA_SF_NUMBER, "-", nullptr},
        {NA_SF_NUMBER, ".", nullptr},
        {NA_SF_NUMBER, "1.2.3", nullptr},
        {NA_SF_REAL, "e", nullptr},
        {NA_SF_REAL, "1e", nullptr},
        {NA_SF_REAL, "1e+", nullptr},
        {NA_SF_REAL, "1e5e5", nullptr},
        {NA_SF_REAL, "+-1", nullptr},
    };
    CNAColumn* pclColumn = Col(L"N");
    CNARecordValue* pclRow = m_record->pclGetCurrentRecordValueNoRef();
    ASSERT_NE(nullptr, pclRow);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszText);
        auto* pForms = new CNAServerForm[1];
        pForms[0].eForm = c.eForm;
        m_record->SetServerForms(pForms, 1);
        CNAServerValues* pclValues = pclRow->pclMakeServerValues();
        ASSERT_NE(nullptr, pclValues);
        pclValues->Reset();
        const auto* pbyText = reinterpret_cast<const unsigned char*>(c.pszText);
        ASSERT_EQ(1, pclValues->bAdd(pclColumn->nGetPhysicalIndice(), c.eForm, false, nullptr, 0, pbyText,
                                     std::strlen(c.pszText), nullptr, 0));
        bool bInexact = false;
        CNAServerLiteral* pclLiteral = CNAServerLiteral::pclMake(pclColumn, pclRow, &bInexact);
        if (pclLiteral != nullptr)
            REF_AddRef(pclLiteral);
        if (c.pszLiteral == nullptr) {
            EXPECT_EQ(nullptr, pclLiteral);
            EXPECT_TRUE(bInexact);
        } else {
            ASSERT_NE(nullptr, pclLiteral);
            EXPECT_FALSE(bInexact);
            EXPECT_STREQ(c.pszLiteral, pclLiteral->pszValue());
        }
        if (pclLiteral != nullptr)
            REF_Release(pclLiteral);
    }
}

}  // namespace
