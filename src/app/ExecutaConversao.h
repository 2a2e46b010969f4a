#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// The converters the conversion run hands each ticked row to. They are the
// real ones unless a test puts its own in their place to watch the dispatch.
struct ConversoresExecucao {
    using Conversor = std::function<void(QString &Tabela, int16_t &Eliminar)>;
    Conversor movimentos;   // ConverteTabelaMovimentos
    Conversor saldos;       // ConverteSaldosIniciais
    Conversor tabela;       // ConverteTabela
    Conversor bancosCaixas; // ConverteBancosCaixasPagaComo
};

ConversoresExecucao &ConversoresDaExecucao();
ConversoresExecucao ConversoresReais();
