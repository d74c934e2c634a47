#pragma once

// Puts the basic-data kinds' classes where the product's account book makes
// them by class name (look-ups, folders, the navigator's managers). Called
// once at start-up, before the first log-in.
void RegisterBasicKinds();
