// Rules over any item description.
#include "native/model/item_rules.h"

#include "native/model/item_type.h"

int NA_bIsIdAutoItem(const INAItemDescription* piItem)
{
    if (piItem == nullptr)
        return 0;
    const eNA_ITEMTYPE eType = piItem->eNAGetItemType();
    return eType == NA_IT_IDAUTO || eType == NA_IT_IDAUTO4;
}

int NA_bNeverNull(const INAItemDescription* piItem)
{
    if (piItem == nullptr)
        return 0;
    // The version test comes first, so vbConstraintNullAllowed is never called on a description of
    // version 8 or older; those answer by item type alone.
    if (piItem->nGetVersion() > 8)
        return !piItem->vbConstraintNullAllowed();
    return NA_bIsIdAutoItem(piItem);
}

int NA_bUniqueNotNull(const INAItemDescription* piItem)
{
    if (piItem == nullptr)
        return 0;
    // A primary key answers 1 before uniqueness or the null rule is consulted.
    if (piItem->bPrimary())
        return 1;
    if (!piItem->bUnique())
        return 0;
    return NA_bNeverNull(piItem);
}

int NA_bUniqueKeyNotNull(INAItemDescription* piItem)
{
    if (NA_bUniqueNotNull(piItem))
        return 1;
    if (piItem == nullptr || !piItem->bUnique() || !piItem->bIsComposedKey())
        return 0;
    // The composite item answers for itself what its columns answer.
    const int nComponents = piItem->nGetNumComponents();
    // A composite with no components answers 0; components are asked from 1 to n, the loop stops
    // at the first that may hold NULL, and a null component counts as one that may.
    int bNeverNull = nComponents > 0;
    for (int n = 1; n <= nComponents && bNeverNull; ++n) {
        INAItemDescription* piComponent = piItem->piGetItemComponent(n);
        bNeverNull = NA_bNeverNull(piComponent);
        // Each component is released right after it is asked.
        if (piComponent != nullptr)
            piComponent->nExternalRelease();
    }
    return bNeverNull;
}
