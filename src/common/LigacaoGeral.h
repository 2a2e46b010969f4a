#pragma once

class Ligacao;

// The general connection to the target database: one object for every
// routine that names it, created closed on first use. Nothing opens it yet,
// so a statement sent through it fails with the layer's error for a closed
// connection.
Ligacao &LigacaoGeral();
