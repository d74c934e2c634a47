-- The count of a day's numbers matches the lowered number against the
-- lowered pattern (a pattern on citext itself cannot use an index): this
-- index serves it, one per voucher table.
CREATE INDEX IX_V_Quotation_SN_Pattern ON V_Quotation (lower(SN::text) text_pattern_ops, Status);
CREATE INDEX IX_V_InStoreRoom_SN_Pattern ON V_InStoreRoom (lower(SN::text) text_pattern_ops, Status);
CREATE INDEX IX_V_OutStoreRoom_SN_Pattern ON V_OutStoreRoom (lower(SN::text) text_pattern_ops, Status);
