#pragma once

#include "app/janela/FrmConversor.h"

#include <deque>
#include <memory>
#include <vector>

class Ligacao;
class QWidget;

// The Qt application the window's tests need, made once per test program.
void GaranteAplicacao();

// Where the pictures of the window go: CONVERSOR_PASTA_ECRAS, else the build's.
QString PastaEcras();
// A picture of the window as it stands, under PastaEcras().
void GuardaImagem(QWidget &janela, const QString &nome);

// The first column of the query's first row, or an invalid QVariant without rows.
QVariant Valor(Ligacao &l, const QString &sql, const QVariantList &parametros = {});
int Conta(Ligacao &l, const QString &tabela, const QString &condicao = QString(), const QVariantList &parametros = {});

// The real window, with its message boxes recorded instead of shown, so that
// a test never waits for a click.
class JanelaTeste : public FrmConversor {
public:
    struct Mensagem {
        QString texto;
        Icone icone;
        QString titulo;
    };
    std::vector<Mensagem> mensagens;
    // Answers to the questions, in order; No once they run out.
    std::deque<bool> respostas;
    // Answers to the input boxes, in order; empty once they run out.
    std::deque<QString> respostasTexto;

protected:
    void MostraMensagem(const QString &texto, Icone icone, const QString &titulo) override
    {
        mensagens.push_back({texto, icone, titulo});
    }
    bool MostraPergunta(const QString &texto, Icone icone, const QString &titulo) override
    {
        mensagens.push_back({texto, icone, titulo});
        if (respostas.empty())
            return false;
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &) override
    {
        mensagens.push_back({pergunta, Icone::Nenhum, titulo});
        if (respostasTexto.empty())
            return QString();
        const QString r = respostasTexto.front();
        respostasTexto.pop_front();
        return r;
    }
};

// Sets the window as every routine's (its connection fields naming the server
// and database when given), shows it and waits for it; false when it never showed.
bool MostraJanela(FrmConversor &janela, const QString &servidor, const QString &baseDados);

// The window a test works with, set as the one every routine uses while it
// lives, and taken away from them before it goes.
struct LargaJanela {
    void operator()(FrmConversor *janela) const;
};
template <typename Janela>
using JanelaAberta = std::unique_ptr<Janela, LargaJanela>;

// Makes the window (JanelaTeste, or a test's kind of it), sets it as the one
// every routine uses, shows it and waits until it is on screen; with a server
// and a database, the connection fields name them. Empty when the window never
// showed (the test's failure says so).
template <typename Janela = JanelaTeste>
JanelaAberta<Janela> AbreJanela(const QString &servidor = QString(), const QString &baseDados = QString())
{
    GaranteAplicacao();
    JanelaAberta<Janela> janela(new Janela);
    if (!MostraJanela(*janela, servidor, baseDados))
        janela.reset();
    return janela;
}

