-- The service vouchers' number patterns (as postgresql/09-voucher-numbers.sql
-- for the trade vouchers; their tables come with common/10-service.sql).
CREATE INDEX IX_V_HostInCard_SN_Pattern ON V_HostInCard (lower(SN::text) text_pattern_ops, Status);
CREATE INDEX IX_V_Assignment_SN_Pattern ON V_Assignment (lower(SN::text) text_pattern_ops, Status);
