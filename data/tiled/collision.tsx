<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="collision" tilewidth="16" tileheight="16" tilecount="2" columns="2">
 <image source="collision.png" trans="ff00ff" width="32" height="16"/>
 <tile id="0">
  <properties>
   <property name="name" value="free"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="name" value="blocked"/>
  </properties>
 </tile>
</tileset>
