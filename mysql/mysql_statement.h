#pragma once

// The MySQL statement: the statement of one parse of a MySQL data access.
// It is the native statement with four MySQL forms: CREATE TABLE asks for
// the InnoDB engine; an automatic identifier is written as AUTO_INCREMENT
// with its PRIMARY KEY table constraint; the record count of an SQL query is
// taken by reading the query's rows unbuffered instead of by a COUNT query;
// after an INSERT the automatic identifier is read back from the client
// library, and the row stored is returned by the INSERT itself where the
// server can; a date written into a YEAR column goes as its year; and the
// server's own text of a row's identifying columns is told how to name their
// values exactly (mysql_statement_row_identity.cpp). It adds no field.
#include "native/access/statement.h"

class CMySQLConnection;
class CMySQLStatementSQL;

class CMySQLStatement : public CNAStatement
{
public:
    CMySQLStatement(CNADataAccess* pclDataAccess, CNAError* pclError);
    ~CMySQLStatement() override;

    // The base text with the storage engine clause: " ENGINE=InnoDB" from
    // server major 5 on, " Type=InnoDB" before.
    int bBuildQueryCREATE(CNACommand* pclCommand) override;
    // The automatic identifier the server gave the inserted row, into the
    // record's identifier column; 1 also when there is none.
    int bUpdateRecordAfterInsert(eNAQUERYTYPE eKind, NA_WRITEPARSEFLAGS nFlags) override;
    // The base's INSERT, which returns the row it stored where the server
    // can (MariaDB from 10.5): the record then learns in the same statement
    // what the server filled and how to name the row.
    int bBuildQueryINSERT(CNACommand* pclCommand, NA_WRITEPARSEFLAGS nFlags) override;
    // An SQL query that is corrected by the driver is counted by reading its
    // rows unbuffered; tables and queries sent as written use the base.
    int bGetNbEnr(long* pnCount, NA_WRITEPARSEFLAGS nFlags, int bNoCondition) override;
    // AUTO_INCREMENT with its PRIMARY KEY for an automatic identifier, a
    // PRIMARY KEY table constraint for another primary item, else the base.
    // A time or date-time item with digits of a second (its decimal part)
    // is created with them, TIME(n) or DATETIME(n), n up to 6, where the
    // server keeps them; any other item takes the connection's type.
    int _bGetNativeDataType(CNAColumn* pclColumn, CTString* pcsType) override;
    int _bGetNativeConstraint(CNAColumn* pclColumn, CTString* pcsConstraint) override;
    // A YEAR column reads as a date (the first of January of its year) and
    // takes back only a year: a date written into it goes as its year, any
    // other value as the base writes it.
    int _bAddColumnValue(CNACommand* pclCommand, CNAColumn* pclColumn, eNAQUERYTYPE eKind,
                         NA_WRITEPARSEFLAGS nFlags) override;

    // The literal form of the server's text of the column (by the type the
    // server gives it, else by its item): integers none (their items hold
    // them), FLOAT and TIMESTAMP through an exact companion, a Unicode text
    // on a connection without Unicode through its bytes.
    int _bGetServerForm(CNAColumn* pclColumn, CNAServerForm* pstForm) override;
    // The current row's value as the client holds it.
    int _bGetServerText(unsigned nColumn, const unsigned char** ppbyText, unsigned long* pnLength) override;
    // MariaDB 10.5 and later return an INSERT's row.
    int _bServerReturnsInsertedRows() override;
    // The connection's session sorts by as much of each column's weight as
    // it may have (CMySQLConnection::SortWholeValues).
    void _SortWholeValues(INAItemDescription* const* ppItems, int nItems) override;
    void _SortWholeColumn(CNAColumn* pclColumn) override;

private:
    CMySQLConnection* _pclMySQLConnection() const;
    CMySQLStatementSQL* _pclMySQLStatementSQL() const;
    // The count of the query by reading its rows (the data access is on a
    // query that the driver corrects).
    int _bGetNbEnrByReading(long* pnCount);
};
