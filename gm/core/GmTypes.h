#pragma once

namespace KorvexGM {

// Registers the GM components that data files may name (KorGmController).
void RegisterGmTypes();

}  // namespace KorvexGM
