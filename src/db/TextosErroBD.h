#pragma once

#include <QString>

// The layer's own error texts, those of the data-access errors it stands in
// for (numbered in ErroBD.h), in the words the users read: Portuguese, as the
// rest of the program. An engine's or a driver's own text passed on for the
// technician stays as the engine gave it.
inline QString TextoObjectoFechado() // 3704
{
    return QStringLiteral("A operação não é permitida quando o objecto está fechado.");
}
inline QString TextoSemRegistoActual() // 3021
{
    return QStringLiteral("BOF ou EOF é verdadeiro, ou o registo actual foi eliminado. A operação pedida requer um "
                          "registo actual.");
}
inline QString TextoItemInexistente() // 3265
{
    return QStringLiteral("Não foi possível encontrar o item na colecção correspondente ao nome ou ordinal pedido.");
}
inline QString TextoSoParaDiante()
{
    return QStringLiteral("O conjunto de linhas não permite voltar atrás na leitura.");
}
inline QString TextoSemActualizacao()
{
    return QStringLiteral("O conjunto de registos actual não permite actualizações.");
}
inline QString TextoLinhaNaoLocalizada()
{
    return QStringLiteral("Não foi possível localizar a linha para a actualizar. Alguns valores podem ter sido "
                          "alterados desde a última leitura.");
}
inline QString TextoSemColunasChave()
{
    return QStringLiteral("Não há informação suficiente das colunas chave para actualizar ou voltar a ler a linha.");
}
inline QString TextoBaseJaExiste(const QString &nome) // 1801
{
    return QStringLiteral("A base de dados '%1' já existe. Escolha outro nome de base de dados.").arg(nome);
}
inline QString TextoBaseNaoEliminavel(const QString &nome) // 3701
{
    return QStringLiteral("Não é possível eliminar a base de dados '%1', porque não existe ou não tem permissão para "
                          "o fazer.")
        .arg(nome);
}
inline QString TextoBaseEmUso(const QString &nome) // 3702
{
    return QStringLiteral("Não é possível eliminar a base de dados \"%1\" porque está a ser utilizada.").arg(nome);
}
// The text SQLite gives for a date function of the embedded engine's own
// whose text is no date (SQL Server's 241), UTF-8.
constexpr const char *TextoDataInvalidaUtf8 = "A conversão de texto em data e/ou hora falhou.";
