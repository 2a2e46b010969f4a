#include "app/Comandos.h"

// The post-conversion procedures are not part
// of this version: their buttons are placed and do nothing yet.
void RecodificaProdutos26a29() {}
void RetiraDigitosCodigoProduto() {}
