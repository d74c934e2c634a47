/*
 * Places basic-data records and folders under the same right group, TRightMap::BasicData, and
 * makes both through factories that return the product's classes, so new records and sub-folders
 * answer the same right numbers.
 */
#include "product/ZelvoBaseElement.h"

#include "product/ZelvoRights.h"

int TZelvoBaseElement::GetRightIndex(uint8_t operationCode)
{
    return ZelvoRightIndex(TRightMap::BasicData, operationCode);
}

ComPtr<TDBBaseElement> NewZelvoBaseElement(const TBaseElementKind* kind)
{
    return ComPtr<TDBBaseElement>(new TZelvoBaseElement(kind));
}

int TZelvoDBPathFolder::GetRightIndex(uint8_t operationCode)
{
    return ZelvoRightIndex(TRightMap::BasicData, operationCode);
}

ComPtr<TSpecificDBPathFolder> TZelvoDBPathFolder::NewFolder()
{
    return ComPtr<TSpecificDBPathFolder>(new TZelvoDBPathFolder(Kind()));
}
