// "4ª   Execução": the delivery-note type "GR+" marked as a transport guide,
// and the lines of each delivery note numbered, with their history copies.
#include "postconversion/ComandosPosConversao.h"

#include "common/Janela.h"
#include "common/RelatorioComando.h"
#include "common/Texto.h"
#include "db/ComandoPreparado.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "postconversion/PosConversao.h"

#include <exception>
#include <vector>

namespace {

struct LinhaGuia {
    QVariant numRegisto;
    QString tipo, numero, data, codigo, identifica;
    QVariant numOrdem;
};

// Not numbered: an empty number or "00000000" (a Null is neither).
bool PorNumerar(const QVariant &numero)
{
    if (numero.isNull())
        return false;
    const QString t = numero.toString().trimmed();
    return t.isEmpty() || t == QLatin1String("00000000");
}

// The number of a line an earlier run numbered; 0 for none.
qint64 NumeroDado(const QVariant &numero)
{
    if (numero.isNull() || PorNumerar(numero))
        return 0;
    bool ok = false;
    const qint64 n = numero.toString().trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

void NumeraGuias(Ligacao &ligacao)
{
    ligacao.Executa(QStringLiteral("Update TabTipoMov set GuiaTransp=1 where Codigo='GR+'"));

    // Every line of the notes, read whole before the first is numbered: the
    // numbers an earlier run gave tell where each note goes on.
    std::vector<LinhaGuia> linhas;
    {
        Registos r;
        r.Abre(ligacao, QStringLiteral("Select NumRegisto, Tipo, Numero, Data, Codigo, Identifica, NumOrdemGuias "
                                       "from MovProduto where Tipo='GR+' order by Tipo, Numero, Data, NumRegisto"));
        for (; !r.Fim(); r.MoveSeguinte())
            linhas.push_back({r.Valor(0), Texto(r.Valor(1)), Texto(r.Valor(2)), Texto(r.Valor(3)), Texto(r.Valor(4)),
                              Texto(r.Valor(5)), r.Valor(6)});
    }

    ComandoPreparado numeraLinha(ligacao, QStringLiteral("Update MovProduto set NumOrdemGuias=? where NumRegisto=?"));
    ComandoPreparado numeraCopia(ligacao, QStringLiteral("Update HistoricoGuias set NumOrdemGuias=? where NumRegisto=?"));
    std::size_t inicio = 0;
    while (inicio < linhas.size()) {
        // One note: the lines of one type, number and date.
        const QString chave = linhas[inicio].tipo + linhas[inicio].numero + linhas[inicio].data;
        std::size_t fim = inicio;
        qint64 contador = 0;
        for (; fim < linhas.size() && linhas[fim].tipo + linhas[fim].numero + linhas[fim].data == chave; ++fim)
            contador = std::max(contador, NumeroDado(linhas[fim].numOrdem));
        for (std::size_t i = inicio; i < fim; ++i) {
            const LinhaGuia &l = linhas[i];
            if (!PorNumerar(l.numOrdem))
                continue;
            // A line without a history copy keeps its empty number, and its
            // number is not given to the next line.
            ++contador;
            int16_t largura = 8;
            QString zero = QStringLiteral("0");
            const QString numero = PreencheTexto(QString::number(contador), largura, zero, true);
            QVariant copia;
            {
                Registos h;
                h.Abre(ligacao,
                       QStringLiteral("Select NumRegisto from HistoricoGuias where Tipo=? and Numero=? and Data=? "
                                      "and Codigo=? and Identifica=? order by NumRegisto"),
                       Registos::Modo::Leitura, {l.tipo, l.numero, l.data, l.codigo, l.identifica});
                if (!h.Fim())
                    copia = h.Valor(0);
            }
            if (copia.isNull())
                continue;
            // The line and its history copy are numbered together or not at
            // all: neither is left numbered without the other for good.
            ligacao.IniciaTransaccao();
            try {
                numeraLinha.Executa({numero, l.numRegisto});
                numeraCopia.Executa({numero, copia});
                ligacao.ConfirmaTransaccao();
            } catch (...) {
                if (ligacao.EmTransaccao())
                    ligacao.AnulaTransaccao();
                throw;
            }
        }
        inicio = fim;
    }
}

} // namespace

void ReordenaGuiasRemessa()
{
    const QString comando = QStringLiteral("Passo 5, 4ª Execução");
    const RelatorioComando relatorio(comando);
    JanelaConversor &j = frmConversor();
    Ligacao ligacao;
    if (!AbreDestino(ligacao, 120, 60))
        return;
    try {
        if (!ExigeLinhasConcluidas(ligacao, comando, QStringLiteral("GUIASREMESSA"))) {
            ligacao.Fecha();
            return;
        }
        j.DefineEstado(QStringLiteral("Reordenação de Guias de Remessa"));
        j.ProcessaEventos();
        j.CursorEspera(true);
        NumeraGuias(ligacao);
        TrabalhoConcluido(ligacao, TrabalhoFora::GuiasRemessa);
        j.CursorEspera(false);
        j.DefineEstado(QStringLiteral("Fim de Reordenação de Guias de Remessa"));
        j.ProcessaEventos();
        j.MensagemFinal(QStringLiteral("Fim de Reordenação de Guias de Remessa"), JanelaConversor::Icone::Informacao);
        ligacao.Fecha();
    } catch (const std::exception &e) {
        // The lines numbered before the error stay numbered.
        j.CursorEspera(false);
        ligacao.Fecha();
        TerminaComErro(e);
    }
}
