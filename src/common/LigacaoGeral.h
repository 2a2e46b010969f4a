#pragma once

class Ligacao;

// The general connection to the target database: one object for every
// routine that names it, created closed on first use. A statement sent
// through it while closed fails with the layer's error for a closed connection.
Ligacao &LigacaoGeral();

// LigacaoGeral open on the target database of the window's connection fields
// (opened on first need, and opened again when the fields name another
// server or database). A connection that fails is reported by AbreLigacaoSQL
// and stays closed: the first statement through it fails.
Ligacao &LigacaoGeralAberta();
