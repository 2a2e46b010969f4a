#include "posting/AvisosExecucao.h"

#include "common/Janela.h"
#include "common/Relatorio.h"
#include "posting/MemoriaExecucao.h"

#include <algorithm>

namespace {

int LinhaDaChave(const QString &chave)
{
    const JanelaConversor &janela = frmConversor();
    const QString procurada = chave.trimmed().toUpper();
    const int linhas = janela.NumeroLinhasTabelas();
    for (int l = 0; l < linhas; ++l)
        if (janela.DestinoLinhaTabelas(l).trimmed().toUpper() == procurada)
            return l;
    return -1;
}

QString Lista(const QStringList &nomes)
{
    QString r;
    for (const QString &n : nomes)
        r += QStringLiteral("\n  ") + n;
    return r;
}

} // namespace

QString OpcaoEliminar()
{
    return QStringLiteral("\"Eliminar os registos existentes na tabela destino\"");
}

QString NomeLinhaTabelas(const QString &chave)
{
    const int l = LinhaDaChave(chave);
    return l < 0 ? chave.trimmed().toUpper() : frmConversor().TextoLinhaTabelas(l).trimmed();
}

int PosicaoLinhaTabelas(const QString &chave)
{
    const int l = LinhaDaChave(chave);
    return l < 0 ? ForaDaLista : l;
}

void RecusaLinha(const QString &chave, const QString &motivo)
{
    const QString linha = NomeLinhaTabelas(chave);
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (memoria) {
        // A master row goes through two converters: one line for the row.
        const QString k = chave.trimmed().toUpper();
        if (std::any_of(memoria->recusas.begin(), memoria->recusas.end(),
                        [&](const MemoriaExecucao::Recusa &r) { return r.chave == k; }))
            return;
        memoria->recusas.push_back({k, linha, motivo});
    }
    EscreveRelatorio(QStringLiteral("Não Convertido-> ") + linha + QStringLiteral(": ") + motivo);
    if (!memoria)
        frmConversor().Mensagem(QStringLiteral("Linha não convertida: ") + linha + QStringLiteral("\n") + motivo,
                                JanelaConversor::Icone::Exclamacao);
}

void PedeEliminacao(const QStringList &chaves, const QString &chaveQueLe)
{
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    const QString leitora = NomeLinhaTabelas(chaveQueLe);
    for (const QString &c : chaves) {
        const QString k = c.trimmed().toUpper();
        const QString linha = NomeLinhaTabelas(k);
        EscreveRelatorio(QStringLiteral("Converter de Novo-> ") + linha
                         + QStringLiteral(": converteu registos de uma cópia anterior dos ficheiros DBF que ") + leitora
                         + QStringLiteral(" também lê; execute-a também com a opção ") + OpcaoEliminar()
                         + QLatin1Char('.'));
        if (memoria && std::none_of(memoria->porEliminar.begin(), memoria->porEliminar.end(),
                                    [&](const auto &p) { return p.first == k; }))
            memoria->porEliminar.emplace_back(k, linha);
    }
}

void RegistaAtribuicoesEliminadas(const QString &chave, const QStringList &seccoesAtribuicoes)
{
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (!memoria)
        return;
    const QString linha = NomeLinhaTabelas(chave);
    if (!memoria->atribuicoesEliminadas.contains(linha))
        memoria->atribuicoesEliminadas << linha;
    for (const QString &s : seccoesAtribuicoes) {
        const QString k = s.trimmed().toUpper();
        if (std::none_of(memoria->atribuicoesPorConverter.begin(), memoria->atribuicoesPorConverter.end(),
                         [&](const auto &p) { return p.first == k; }))
            memoria->atribuicoesPorConverter.emplace_back(k, NomeLinhaTabelas(k));
    }
}

void RegistaConversao(const QString &chave, bool eliminar)
{
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (!memoria)
        return;
    const QString k = chave.trimmed().toUpper();
    auto desta = [&](const auto &p) { return p.first == k; };
    if (eliminar)
        std::erase_if(memoria->porEliminar, desta);
    std::erase_if(memoria->atribuicoesPorConverter, desta);
}

QString TextoFimExecucao()
{
    const MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (!memoria)
        return {};
    QStringList partes;
    // The refused rows under their motive, each motive once, in the order met.
    QStringList motivos;
    for (const auto &r : memoria->recusas)
        if (!motivos.contains(r.motivo))
            motivos << r.motivo;
    for (const QString &m : std::as_const(motivos)) {
        QStringList linhas;
        for (const auto &r : memoria->recusas)
            if (r.motivo == m)
                linhas << r.linha;
        partes << (linhas.size() == 1 ? QStringLiteral("Linha não convertida:") : QStringLiteral("Linhas não convertidas:"))
                      + Lista(linhas) + QLatin1Char('\n') + m;
    }
    if (!memoria->porEliminar.empty()) {
        QStringList linhas;
        for (const auto &p : memoria->porEliminar)
            linhas << p.second;
        partes << QStringLiteral("Converteram registos de uma cópia anterior dos ficheiros DBF que outras linhas lêem; "
                                 "execute-as também com a opção ")
                      + OpcaoEliminar() + QLatin1Char(':') + Lista(linhas);
    }
    if (!memoria->atribuicoesEliminadas.isEmpty()) {
        QString texto = QStringLiteral("Foram eliminadas atribuições com os documentos de:")
                        + Lista(memoria->atribuicoesEliminadas);
        if (!memoria->atribuicoesPorConverter.empty()) {
            QStringList linhas;
            for (const auto &p : memoria->atribuicoesPorConverter)
                linhas << p.second;
            texto += QStringLiteral("\nConverta de novo:") + Lista(linhas);
        }
        partes << texto + QStringLiteral("\nSe já executou as Atribuições Indirectas ou o Passo 6, execute-os de novo.");
    }
    return partes.join(QStringLiteral("\n\n"));
}
