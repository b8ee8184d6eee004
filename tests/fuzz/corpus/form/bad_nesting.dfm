object Form3: TForm3
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  object TTabPage
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
  end
end
