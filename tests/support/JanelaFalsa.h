#pragma once

#include "common/JanelaConversor.h"
#include "common/TextoEstado.h"
#include "db/Ligacao.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// A window for the tests: keeps every message, status text and report line,
// and answers questions and input boxes from a script.
class JanelaFalsa : public JanelaConversor {
public:
    struct MensagemVista {
        QString texto;
        Icone icone;
        QString titulo;
        bool pergunta = false;
        // What the database layer held open while the box waited: nothing may be.
        Ligacao::EscritasAbertas abertas;
    };

    struct LinhaTabela {
        QString texto, destino;
        bool marcada = false;
    };

    // Fields
    QString servidor, baseDados, login = QStringLiteral("sa"), password;
    QString produtoSubstituto = QStringLiteral("S/Codigo"), caminho;
    QStringList ficheiros;
    int ficheiroSeleccionado = -1;
    int eliminar = 0;
    std::vector<LinhaTabela> tabelas;
    std::vector<int> linhasSeleccionadas;

    // Outputs
    int maximo = 100, valor = 0, repinturas = 0;
    // The caption as the window keeps it: the text last set and the last few
    // texts added below it (a code per posted product line), never a copy per line.
    QString estado, relatorio;
    QStringList estados;        // every status text set, in order (not the texts added)
    bool guardaEstados = true;  // off: estados stays empty, as a real window keeps none
    int acrescentosEstado = 0;  // texts added to the caption, in all
    std::vector<MensagemVista> mensagens;
    int cursorEspera = 0; // >0 while the hourglass shows
    int eventosProcessados = 0;

    // Scripted answers: questions answer Yes unless told otherwise.
    std::deque<bool> respostas;
    std::deque<QString> textosPedidos;
    QStringList textosPropostos; // the proposed answer of each input box, in order
    // Runs on every yield to the message loop (to act "while a command runs").
    std::function<void()> aoProcessarEventos;

    QString Servidor() const override { return servidor; }
    QString BaseDados() const override { return baseDados; }
    QString Login() const override { return login; }
    QString Password() const override { return password; }
    QString CodigoProdutoSubstituto() const override { return produtoSubstituto; }
    QString Caminho() const override { return caminho; }
    QStringList Ficheiros() const override { return ficheiros; }
    void SeleccionaFicheiro(int indice) override { ficheiroSeleccionado = indice; }

    int Eliminar() const override { return eliminar; }
    int NumeroLinhasTabelas() const override { return static_cast<int>(tabelas.size()); }
    QString TextoLinhaTabelas(int l) const override { return tabelas.at(static_cast<std::size_t>(l)).texto; }
    QString DestinoLinhaTabelas(int l) const override { return tabelas.at(static_cast<std::size_t>(l)).destino; }
    bool LinhaTabelasMarcada(int l) const override { return tabelas.at(static_cast<std::size_t>(l)).marcada; }
    void SeleccionaLinhaTabelas(int l) override { linhasSeleccionadas.push_back(l); }

    void DefineMaximoBarra(int m) override { maximo = m; }
    int MaximoBarra() const override { return maximo; }
    void DefineValorBarra(int v) override { valor = v; }
    int ValorBarra() const override { return valor; }
    void RepintaBarra() override { ++repinturas; }

    void DefineEstado(const QString &t) override
    {
        legenda_.Define(t);
        estado = t;
        if (guardaEstados)
            estados << t;
    }
    void AcrescentaEstado(const QString &t) override
    {
        legenda_.Acrescenta(t);
        estado = legenda_.Texto();
        ++acrescentosEstado;
    }
    QString Estado() const override { return estado; }
    void DefineRelatorio(const QString &t) override { relatorio = t; }
    void AntepoeLinhaRelatorio(const QString &l) override { relatorio.prepend(l + QStringLiteral("\r\n")); }
    QString Relatorio() const override { return relatorio; }
    void RepintaRelatorio() override {}

    // "Passo 4"
    std::vector<QStringList> tiposMov;
    int linhaTiposMov = -1;
    QString tipoMovimento = QStringLiteral("...............");
    std::map<Seleccionador, QString> chaves;
    void LimpaTiposMov() override { tiposMov.clear(); linhaTiposMov = -1; }
    int AdicionaLinhaTiposMov(const QStringList &c) override { tiposMov.push_back(c); return static_cast<int>(tiposMov.size()) - 1; }
    int NumeroLinhasTiposMov() const override { return static_cast<int>(tiposMov.size()); }
    QString TextoTiposMov(int l, int c) const override { return tiposMov.at(static_cast<std::size_t>(l)).value(c); }
    void DefineTextoTiposMov(int l, int c, const QString &t) override
    {
        QStringList &linha = tiposMov.at(static_cast<std::size_t>(l));
        while (linha.size() <= c)
            linha << QString();
        linha[c] = t;
    }
    int LinhaSeleccionadaTiposMov() const override { return linhaTiposMov; }
    void FocaTiposMov() override {}
    void DefineTipoMovimento(const QString &t) override { tipoMovimento = t; }
    QString TipoMovimento() const override { return tipoMovimento; }
    QString Chave(Seleccionador s) const override { auto it = chaves.find(s); return it == chaves.end() ? QString() : it->second; }
    void DefineChave(Seleccionador s, const QString &c) override { chaves[s] = c; }

    // "Passo 6" and the allocation tabs: index 0 the clients, 1 the suppliers.
    struct ListaAtribuicoes {
        std::vector<QStringList> linhas;
        int seleccionada = -1;
        bool todos = false;
        std::vector<int> seleccoes; // every row selected by a command, in order
        int focos = 0;
    };
    ListaAtribuicoes atribuicoes[2];
    QString codigoAtribuicao[2];
    QString relatorioAtribuicao[2];
    static std::size_t Indice(Terceiros lado) { return lado == Terceiros::Clientes ? 0 : 1; }
    ListaAtribuicoes &Atribuicoes(Terceiros lado) { return atribuicoes[Indice(lado)]; }

    void LimpaAtribuicoes(Terceiros lado) override
    {
        Atribuicoes(lado).linhas.clear();
        Atribuicoes(lado).seleccionada = -1;
    }
    void AdicionaLinhaAtribuicoes(Terceiros lado, const QStringList &c) override { Atribuicoes(lado).linhas.push_back(c); }
    int NumeroLinhasAtribuicoes(Terceiros lado) const override { return static_cast<int>(atribuicoes[Indice(lado)].linhas.size()); }
    QString TextoAtribuicoes(Terceiros lado, int l, int c) const override
    {
        return atribuicoes[Indice(lado)].linhas.at(static_cast<std::size_t>(l)).value(c);
    }
    void DefineTextoAtribuicoes(Terceiros lado, int l, int c, const QString &t) override
    {
        QStringList &linha = Atribuicoes(lado).linhas.at(static_cast<std::size_t>(l));
        while (linha.size() <= c)
            linha << QString();
        linha[c] = t;
    }
    int LinhaSeleccionadaAtribuicoes(Terceiros lado) const override { return atribuicoes[Indice(lado)].seleccionada; }
    void SeleccionaLinhaAtribuicoes(Terceiros lado, int l) override
    {
        Atribuicoes(lado).seleccionada = l;
        Atribuicoes(lado).seleccoes.push_back(l);
    }
    void FocaAtribuicoes(Terceiros lado) override { ++Atribuicoes(lado).focos; }
    bool TodosAtribuicoes(Terceiros lado) const override { return atribuicoes[Indice(lado)].todos; }
    QString CodigoAtribuicao(Terceiros lado) const override { return codigoAtribuicao[Indice(lado)]; }
    void LimpaRelatorioAtribuicao(Terceiros lado) override { relatorioAtribuicao[Indice(lado)].clear(); }
    void AcrescentaRelatorioAtribuicao(Terceiros lado, const QString &t) override { relatorioAtribuicao[Indice(lado)] += t; }
    QString RelatorioAtribuicao(Terceiros lado) const override { return relatorioAtribuicao[Indice(lado)]; }

    // What a delete undid of each tab's work, as its notice says it.
    std::map<Separador, QString> avisosSeparadores;
    void DefineAvisoSeparador(Separador s, const QString &t) override { avisosSeparadores[s] = t; }
    QString AvisoSeparador(Separador s) const override
    {
        auto it = avisosSeparadores.find(s);
        return it == avisosSeparadores.end() ? QString() : it->second;
    }

    // --- "Passo 5" --------------------------------------------------------
    QString estadoFinal = QStringLiteral("...");
    QStringList estadosFinais; // every caption of lblStatusFinal, in order
    bool estadoFinalVisivel = false;
    QString digitosRetirar = QStringLiteral("26");
    int zerarCodigoResultante = 0;
    QString numeroZeros = QStringLiteral("15");
    void DefineEstadoFinal(const QString &t) override { estadoFinal = t; estadosFinais << t; }
    QString EstadoFinal() const override { return estadoFinal; }
    void MostraEstadoFinal() override { estadoFinalVisivel = true; }
    bool EstadoFinalVisivel() const override { return estadoFinalVisivel; }
    void RepintaEstadoFinal() override {}
    QString DigitosRetirar() const override { return digitosRetirar; }
    int ZerarCodigoResultante() const override { return zerarCodigoResultante; }
    QString NumeroZeros() const override { return numeroZeros; }

    void CursorEspera(bool activo) override { cursorEspera += activo ? 1 : -1; if (cursorEspera < 0) cursorEspera = 0; }
    void ProcessaEventos() override
    {
        ++eventosProcessados;
        if (aoProcessarEventos)
            aoProcessarEventos();
    }

    // Helpers for assertions
    QStringList TextosMensagens() const
    {
        QStringList r;
        for (const auto &m : mensagens)
            r << m.texto;
        return r;
    }
    QStringList LinhasRelatorio() const
    {
        QStringList r = relatorio.split(QStringLiteral("\r\n"));
        if (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        return r;
    }

protected:
    TextoEstado legenda_;

    void MostraMensagem(const QString &texto, Icone icone, const QString &titulo) override
    {
        mensagens.push_back({texto, icone, titulo, false, Ligacao::ContaEscritasAbertas()});
    }
    bool MostraPergunta(const QString &texto, Icone icone, const QString &titulo) override
    {
        mensagens.push_back({texto, icone, titulo, true, Ligacao::ContaEscritasAbertas()});
        if (respostas.empty())
            return true;
        bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito) override
    {
        mensagens.push_back({pergunta, Icone::Nenhum, titulo, true, Ligacao::ContaEscritasAbertas()});
        textosPropostos << defeito;
        if (textosPedidos.empty())
            return QString();
        QString r = textosPedidos.front();
        textosPedidos.pop_front();
        return r;
    }
};
