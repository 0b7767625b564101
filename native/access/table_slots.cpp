// The table's host slots that hand the operation to the calling context's
// data access (table_forward.h), with the argument orders the data access
// declares, and the few that answer by themselves.
#include "native/access/table_forward.h"

using DA = CNADataAccess;

namespace {

// A read that fails says why: one that failed without an error of its own
// gets the driver's, naming the table and the item, so that the host never
// reads an error without number or text.
int nReadSaid(DA* p, int bDone, const wchar_t* pszItem)
{
    // The driver's error is written to the data access's own error object. Only a failed read
    // (bDone 0) whose error object exists but is still at NA_LEVEL_NOERROR gets it, so an error
    // the read raised itself stays as it was.
    CNAError* pclError = p->pclGetErrorNoRef();
    if (bDone == 0 && pclError != nullptr && pclError->eGetErrorLevel() == NA_LEVEL_NOERROR)
        CNAError::g_RaiseSiteError(pclError, NASite::kReadFailedUnexplained, p->pclGetConnectionNoRef(),
                                   p->pszGetLogicalName(), pszItem, p->pszGetLogicalName(),
                                   pszItem != nullptr ? pszItem : L"");
    // The read's result passes through unchanged, so each wrapped slot below returns exactly what
    // the data access returned.
    return bDone;
}

}  // namespace

int CNATable::bIsOpened(INAContext* piContext)
{
    // NoReset keeps any error already raised. With no data access in the context the table reports
    // 0 and raises nothing.
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    CNADataAccessLookup dataAccess(_pclFindDataAccessLocked(piContext));
    return dataAccess ? dataAccess->bIsOpened() : 0;
}

int CNATable::bNbEnrNeedParse(INAContext* piContext, int* pbNeedParse, const wchar_t* pszItem)
{
    return _nForward(piContext, [&](DA* p) { return p->bNbEnrNeedParse(pbNeedParse, pszItem); });
}

int CNATable::bHReindexe(INAContext* piContext, unsigned nOptions, IGaugeControl* piGauge)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    // Unlike bIsOpened and llGetRecNum, the data access comes from _pclGetDataAccess with a null
    // second argument rather than from the find. When none results, the slot returns 0 and raises
    // nothing here.
    CNADataAccessLookup dataAccess(_pclGetDataAccess(piContext, nullptr));
    return dataAccess ? dataAccess->bHReindexe(nOptions, piGauge) : 0;
}

int CNATable::bHAjoute(INAContext* piContext, unsigned nFlags, eNA_LOCKTYPE eLock)
{
    // bHAjoute, bHEcrit, bHRaye, bHSupprime and bHModifie keep the host's argument order, which
    // matches the data access's, and add no handling of their own.
    return _nForward(piContext, [&](DA* p) { return p->bHAjoute(nFlags, eLock); });
}

int CNATable::bHEcrit(INAContext* piContext, long llRecord, unsigned nFlags, eNA_LOCKTYPE eLock)
{
    return _nForward(piContext, [&](DA* p) { return p->bHEcrit(llRecord, nFlags, eLock); });
}

int CNATable::bHRaye(INAContext* piContext, long llRecord, eNA_LOCKTYPE eLock)
{
    return _nForward(piContext, [&](DA* p) { return p->bHRaye(llRecord, eLock); });
}

int CNATable::bHSupprime(INAContext* piContext, long llRecord, eNA_LOCKTYPE eLock)
{
    return _nForward(piContext, [&](DA* p) { return p->bHSupprime(llRecord, eLock); });
}

int CNATable::bHModifie(INAContext* piContext, long llRecord, unsigned nFlags, eNA_LOCKTYPE eLock)
{
    return _nForward(piContext, [&](DA* p) { return p->bHModifie(llRecord, nFlags, eLock); });
}

int CNATable::bHRecherche(INAContext* piContext, const wchar_t* pszItem, const CAny* pclValue, int nOption1,
                          int nOption2, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock, int nOption3, unsigned nFlags)
{
    return _nForward(piContext, [&](DA* p) {
        // The search's result goes through nReadSaid with the searched item, so a failed search
        // that raised no error of its own names that item in the driver's error.
        return nReadSaid(p, p->bHRecherche(pszItem, pclValue, nOption1, nOption2, eLock, peLock, nOption3, nFlags),
                         pszItem);
    });
}

int CNATable::bHLibere(INAContext* piContext)
{
    return _nForward(piContext, [&](DA* p) { return p->bHLibere(); });
}

int CNATable::bHLit(INAContext* piContext, long llRecord, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock)
{
    // bHLit names no item, so the unexplained-read error gets a null item in one place and an
    // empty text in the other.
    return _nForward(piContext, [&](DA* p) { return nReadSaid(p, p->bHLit(llRecord, eLock, peLock), nullptr); });
}

int CNATable::bHLitxxx(INAContext* piContext, const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection, int nOption,
                       eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock, unsigned nFlags)
{
    // Same wrapping as bHRecherche: direction, option, lock and flags pass unchanged, and only the
    // explanation of a failure is added.
    return _nForward(piContext,
                     [&](DA* p) { return nReadSaid(p, p->bHLitxxx(pszItem, eDirection, nOption, eLock, peLock, nFlags), pszItem); });
}

int CNATable::bSkipRecord(INAContext* piContext, const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection,
                          long llCount, int nOption, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock, unsigned nFlags)
{
    return _nForward(piContext, [&](DA* p) {
        // Skipping llCount records is treated as a read: a failure without its own error is
        // explained the same way, naming pszItem.
        return nReadSaid(p, p->bSkipRecord(pszItem, eDirection, llCount, nOption, eLock, peLock, nFlags), pszItem);
    });
}

int CNATable::bHBloqueFichier(INAContext* piContext, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock)
{
    // The file and record lock and unlock slots keep the host's argument order and add no handling
    // of their own.
    return _nForward(piContext, [&](DA* p) { return p->bHBloqueFichier(eLock, peLock); });
}

int CNATable::bHDebloqueFichier(INAContext* piContext)
{
    return _nForward(piContext, [&](DA* p) { return p->bHDebloqueFichier(); });
}

int CNATable::bHBloqueNumEnr(INAContext* piContext, long llRecord, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock)
{
    return _nForward(piContext, [&](DA* p) { return p->bHBloqueNumEnr(llRecord, eLock, peLock); });
}

int CNATable::bHDebloqueNumEnr(INAContext* piContext, long llRecord)
{
    return _nForward(piContext, [&](DA* p) { return p->bHDebloqueNumEnr(llRecord); });
}

int CNATable::bHEnDehors(INAContext* piContext, const wchar_t* pszItem, int* pbOut)
{
    // bHEnDehors forwards to the data access's bHEndehors through _nForwardKeepingError, as
    // bEvalHTrouve and bGetRecord do, rather than through the plain _nForward most slots use.
    return _nForwardKeepingError(piContext, [&](DA* p) { return p->bHEndehors(pszItem, pbOut); });
}

int CNATable::bEvalHTrouve(INAContext* piContext, const wchar_t* pszItem, int* pbFound, int* pbValid)
{
    return _nForwardKeepingError(piContext, [&](DA* p) { return p->bEvalHTrouve(pszItem, pbFound, pbValid); });
}

int CNATable::bSetNextOperation(INAContext* piContext, eNA_OPERATION eOperation)
{
    // The host's operation enum travels as an int, the type the data access's bSetNextOperation
    // takes.
    return _nForward(piContext, [&](DA* p) { return p->bSetNextOperation(static_cast<int>(eOperation)); });
}

long CNATable::llGetRecNum(INAContext* piContext)
{
    // No reset: an error already there stays the main one.
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    CNADataAccessLookup dataAccess(_pclFindDataAccessLocked(piContext));
    if (!dataAccess) {
        // The error is raised on the table's own error object, since there is no data access to
        // hold one. It is then copied to the context as its last error.
        CNAError::g_RaiseSiteError(m_pclError, NATableSite::kRecNumNotOpenedInContext, m_pclConnection,
                                   pszGetLogicalName(), nullptr, pszGetLogicalName());
        _SetContextLastNAError(piContext, m_pclError);
        // The 0 comes with the error now set on the context. The returned value alone does not
        // show that the lookup failed.
        return 0;
    }
    return dataAccess->llGetRecNum();
}

int CNATable::bGetRecNumState(INAContext* piContext, long llRecord, unsigned* pnState)
{
    return _nForward(piContext, [&](DA* p) { return p->bGetRecNumState(llRecord, pnState); });
}

int CNATable::bHActiveFiltre(INAContext* piContext, const wchar_t* pszItem, unsigned)
{
    // The host slot's trailing unsigned argument is ignored, because the data access's filter
    // takes only the item.
    return _nForward(piContext, [&](DA* p) { return p->bHActiveFiltre(pszItem); });
}

int CNATable::bHDesactiveFiltre(INAContext* piContext, const wchar_t* pszItem, unsigned)
{
    // Deactivating a filter goes through _nForwardLenient, as bHLiberePosition does. The unsigned
    // argument is ignored here as well.
    return _nForwardLenient(piContext, [&](DA* p) { return p->bHDesactiveFiltre(pszItem); });
}

int CNATable::bHRetourPosition(INAContext* piContext, int nPosition, wchar_t* pszItem, int nOption, unsigned nMode)
{
    return _nForward(piContext, [&](DA* p) {
        // nMode arrives from the host as unsigned and is cast to eNAPOSITION, and the item buffer
        // moves after the position, as the data access declares.
        return p->bHRetourPosition(nPosition, pszItem, nOption, static_cast<eNAPOSITION>(nMode));
    });
}

int CNATable::bHLiberePosition(INAContext* piContext, int nPosition)
{
    return _nForwardLenient(piContext, [&](DA* p) { return p->bHLiberePosition(nPosition); });
}

int CNATable::bHSauvePosition(INAContext* piContext, const wchar_t* pszItem, int* pnPosition, unsigned nMode)
{
    // The data access takes the position pointer before the item, the reverse of the host's order,
    // with nMode cast to eNAPOSITION.
    return _nForward(piContext,
                     [&](DA* p) { return p->bHSauvePosition(pnPosition, pszItem, static_cast<eNAPOSITION>(nMode)); });
}

int CNATable::bHVersion(INAContext* piContext, int* pnVersion)
{
    return _nForward(piContext, [&](DA* p) { return p->bHVersion(pnVersion); });
}

int CNATable::bHNbEnr(INAContext* piContext, long* pllCount, unsigned nOptions, unsigned nFlags)
{
    return _nForward(piContext, [&](DA* p) { return p->bHNbEnr(pllCount, nOptions, nFlags); });
}

int CNATable::bHPositionCourante(INAContext* piContext, const wchar_t* pszItem, int* pnPosition,
                                 eNA_PRECISION ePrecision, unsigned)
{
    // Here too the position pointer moves ahead of the item, and the trailing unsigned argument is
    // dropped.
    return _nForward(piContext, [&](DA* p) { return p->bHPositionCourante(pnPosition, pszItem, ePrecision); });
}

int CNATable::bHPositionne(INAContext* piContext, const wchar_t* pszItem, unsigned nPosition,
                           eNA_PRECISION ePrecision, unsigned nFlags)
{
    // bHPositionne, by contrast, keeps the host's order and passes nFlags on.
    return _nForward(piContext, [&](DA* p) { return p->bHPositionne(pszItem, nPosition, ePrecision, nFlags); });
}

int CNATable::bGetBLOB(INAContext* piContext, unsigned nItem, CAny* pclValue)
{
    // The BLOB get and set address the item by its index nItem, as the memo attach and extract
    // slots below do.
    return _nForward(piContext, [&](DA* p) { return p->bGetBLOB(nItem, pclValue); });
}

int CNATable::bSetBLOB(INAContext* piContext, unsigned nItem, const CAny* pclValue)
{
    return _nForward(piContext, [&](DA* p) { return p->bSetBLOB(nItem, pclValue); });
}

int CNATable::bGetRecord(INAContext* piContext, CNAQFRecord** ppclRecord) const
{
    // Although this slot is const, it still forwards, keeping any error as bHEnDehors does.
    return _nForwardKeepingError(piContext, [&](DA* p) { return p->bGetRecord(ppclRecord); });
}

int CNATable::bSetRecord(INAContext* piContext, CNAQFRecord* pclRecord)
{
    return _nForward(piContext, [&](DA* p) { return p->bSetRecord(pclRecord); });
}

int CNATable::bHAttacheMemo(INAContext* piContext, unsigned nItem, const wchar_t* pszFile)
{
    return _nForward(piContext, [&](DA* p) { return p->bHAttacheMemo(nItem, pszFile); });
}

int CNATable::bExtraitMemo(INAContext* piContext, unsigned nItem, const wchar_t* pszFile)
{
    return _nForward(piContext, [&](DA* p) { return p->bExtraitMemo(nItem, pszFile); });
}

int CNATable::bHAnnuleRecherche(INAContext* piContext, const wchar_t* pszItem)
{
    return _nForward(piContext, [&](DA* p) { return p->bHAnnuleRecherche(pszItem); });
}

int CNATable::bHChangeCle(INAContext* piContext, const wchar_t* pszItem, unsigned nFlags)
{
    return _nForward(piContext, [&](DA* p) { return p->bHChangeCle(pszItem, nFlags); });
}

int CNATable::bHConstruitValCle(INAContext* piContext, CAny* pclKey, const wchar_t* pszItem, unsigned nCount,
                                CAny** ppclValues)
{
    return _nForward(piContext, [&](DA* p) { return p->bHConstruitValCle(pclKey, pszItem, nCount, ppclValues); });
}

int CNATable::bFreeCache(INAContext* piContext)
{
    return _nForward(piContext, [&](DA* p) { return p->bFreeCache(); });
}

int CNATable::bCompareTablePosition(INAContext* piContext, int nFirst, int nSecond, int* pnResult)
{
    return _nForward(piContext, [&](DA* p) { return p->bCompareTablePosition(nFirst, nSecond, pnResult); });
}

int CNATable::bSupprimeTout(INAContext* piContext)
{
    // Deleting every record uses the same plain forward as a single delete, with no extra check at
    // this level.
    return _nForward(piContext, [&](DA* p) { return p->bSupprimeTout(); });
}
