#pragma once

// The numbers the element layers and the layers above them share about
// operations: the statuses of a voucher, the operation masks (one bit per
// operation a state allows) and the operation codes that map to right
// numbers.

#include <cstdint>

// Voucher statuses.
inline constexpr int kVoucherDraft = -1;
inline constexpr int kVoucherPosted = 0;
inline constexpr int kVoucherRechecked = 1;
inline constexpr int kVoucherVoidDraft = -2;
inline constexpr int kVoucherRedSource = -3;
inline constexpr int kVoucherRedCopy = -4;
inline constexpr int kVoucherVoidPosted = -5;
inline constexpr int kVoucherVoidRechecked = -6;
inline constexpr int kVoucherDeleted = 10;  // only in memory, after a delete

// The operation mask: one bit per operation a status allows.
inline constexpr uint8_t kMaskEdit = 0x01;
inline constexpr uint8_t kMaskInvalidate = 0x02;
inline constexpr uint8_t kMaskPost = 0x04;
inline constexpr uint8_t kMaskRecheck = 0x08;
inline constexpr uint8_t kMaskUnCheck = 0x10;
inline constexpr uint8_t kMaskRed = 0x20;
inline constexpr uint8_t kMaskDelete = 0x40;

// Operation codes, mapped to right numbers by GetRightIndex.
inline constexpr uint8_t kOpBrowse = 0;
inline constexpr uint8_t kOpNew = 1;
inline constexpr uint8_t kOpEdit = 2;
inline constexpr uint8_t kOpInvalidate = 3;
inline constexpr uint8_t kOpPost = 4;
inline constexpr uint8_t kOpRecheck = 5;
inline constexpr uint8_t kOpUnCheckOwn = 6;
inline constexpr uint8_t kOpUnCheckOther = 7;
inline constexpr uint8_t kOpRed = 8;
inline constexpr uint8_t kOpDelete = 9;

// The operation mask of a basic-data record.
inline constexpr uint8_t kBaseMaskEdit = 0x01;
inline constexpr uint8_t kBaseMaskDisable = 0x02;
inline constexpr uint8_t kBaseMaskDelete = 0x04;
inline constexpr uint8_t kBaseMaskEnable = 0x08;

// The right number of adding an element, in every right group.
inline constexpr int kRightNew = 1;
