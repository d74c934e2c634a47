#pragma once

// The product's bases of basic data: every basic-data record and folder of
// the product answers the catalogue's right numbers of its kind's right
// group. A product kind is a description (data/BaseElementKind.h) whose
// records come from NewZelvoBaseElement and whose folders are
// TZelvoDBPathFolder; the statements are the engine's.

#include "data/DBBaseElement.h"
#include "data/SpecificDBPathFolder.h"

class TZelvoBaseElement : public TDBBaseElement {
public:
    using TDBBaseElement::TDBBaseElement;
    ZELVO_CLASS(TZelvoBaseElement)

    // 1 new -> 1, 2 edit (enable, disable) -> 2, 9 delete -> 3, 15 show
    // disabled records -> 4; any other code -1 (no right needed).
    int GetRightIndex(uint8_t operationCode) override;
};

// The record factory of a product kind's description.
ComPtr<TDBBaseElement> NewZelvoBaseElement(const TBaseElementKind* kind);

class TZelvoDBPathFolder : public TSpecificDBPathFolder {
public:
    using TSpecificDBPathFolder::TSpecificDBPathFolder;
    ZELVO_CLASS(TZelvoDBPathFolder)

    // As the records of the kind.
    int GetRightIndex(uint8_t operationCode) override;

protected:
    // Sub-folders and found folders are the product's too.
    ComPtr<TSpecificDBPathFolder> NewFolder() override;
};
