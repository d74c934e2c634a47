#pragma once

// Puts the periods' classes where the product's account book makes them by
// class name (the closing log's node). Called once at start-up.
void RegisterPeriodKinds();
