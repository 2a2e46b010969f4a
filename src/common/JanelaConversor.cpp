#include "common/JanelaConversor.h"

#include "db/Ligacao.h"

void JanelaConversor::Mensagem(const QString &texto, Icone icone, const QString &titulo)
{
    Ligacao::ConfirmaTodosGrupos();
    MostraMensagem(texto, icone, titulo);
}

void JanelaConversor::MensagemFinal(const QString &texto, Icone icone, const QString &titulo)
{
    Ligacao::ConfirmaTodosGrupos();
    CompletaBarra();
    MostraMensagem(texto, icone, titulo);
}

bool JanelaConversor::Pergunta(const QString &texto, Icone icone, const QString &titulo)
{
    Ligacao::ConfirmaTodosGrupos();
    return MostraPergunta(texto, icone, titulo);
}

QString JanelaConversor::PedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito)
{
    Ligacao::ConfirmaTodosGrupos();
    return MostraPedeTexto(pergunta, titulo, defeito);
}
