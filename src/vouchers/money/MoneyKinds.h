#pragma once

// Puts the money vouchers' classes where the product's account book makes
// them by class name (the navigator's managers, look-ups). Called once at
// start-up, before the first log-in.
void RegisterMoneyVoucherKinds();
